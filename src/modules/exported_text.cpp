#include "modules/exported_text.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <pontix/module.h>
#include <vector>

namespace pontix {

namespace {

constexpr std::uint32_t kSectionDynamicSymbols = 11;
constexpr std::uint32_t kSectionNoBits = 8;
constexpr std::uint16_t kUndefinedSection = 0;
// Symbol and string tables of modules are small; a larger one is not read.
constexpr std::uint64_t kMaxTableBytes = 64ull * 1024 * 1024;

// Positioned, bounds-checked reads of little-endian numbers from the file.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) : m_in(path, std::ios::binary) {
        if (m_in) {
            m_in.seekg(0, std::ios::end);
            const auto end = m_in.tellg();
            m_size = end < 0 ? 0 : static_cast<std::uint64_t>(end);
        }
    }
    std::uint64_t Size() const { return m_size; }
    bool Read(std::uint64_t offset, std::uint64_t length, std::vector<unsigned char>& out) {
        if (offset > m_size || length > m_size - offset || length > kMaxTableBytes)
            return false;
        out.assign(static_cast<std::size_t>(length), 0);
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(offset));
        m_in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(length));
        return static_cast<std::uint64_t>(m_in.gcount()) == length;
    }

private:
    std::ifstream m_in;
    std::uint64_t m_size = 0;
};

std::uint64_t Number(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | bytes[at + i];
    return value;
}

struct Section {
    std::uint32_t m_type = 0;
    std::uint64_t m_address = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_size = 0;
    std::uint32_t m_link = 0;
    std::uint64_t m_entrySize = 0;
};

} // namespace

std::optional<std::string> ExportedText(const std::string& nativePath, std::string_view symbol,
                                        std::size_t maxLength) {
    FileBytes file(nativePath);
    std::vector<unsigned char> header;
    if (!file.Read(0, 64, header) && !file.Read(0, 52, header))
        return std::nullopt;
    if (header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F' ||
        header[5] != 1 /* little-endian */)
        return std::nullopt;
    const bool wide = header[4] == 2;
    if (!wide && header[4] != 1)
        return std::nullopt;
    if (wide && header.size() < 64)
        return std::nullopt;
    const std::size_t word = wide ? 8 : 4;
    const std::uint64_t sectionsAt = Number(header, wide ? 40 : 32, word);
    const std::uint64_t sectionSize = Number(header, wide ? 58 : 46, 2);
    const std::uint64_t sectionCount = Number(header, wide ? 60 : 48, 2);
    if (sectionSize < (wide ? 64u : 40u) || sectionCount == 0)
        return std::nullopt;

    std::vector<unsigned char> table;
    if (!file.Read(sectionsAt, sectionSize * sectionCount, table))
        return std::nullopt;
    std::vector<Section> sections;
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * sectionSize);
        Section s;
        s.m_type = static_cast<std::uint32_t>(Number(table, at + 4, 4));
        s.m_address = Number(table, at + (wide ? 16 : 12), word);
        s.m_offset = Number(table, at + (wide ? 24 : 16), word);
        s.m_size = Number(table, at + (wide ? 32 : 20), word);
        s.m_link = static_cast<std::uint32_t>(Number(table, at + (wide ? 40 : 24), 4));
        s.m_entrySize = Number(table, at + (wide ? 56 : 36), word);
        sections.push_back(s);
    }

    const std::size_t symbolSize = wide ? 24 : 16;
    for (const Section& symbols : sections) {
        if (symbols.m_type != kSectionDynamicSymbols || symbols.m_entrySize < symbolSize ||
            symbols.m_link >= sections.size())
            continue;
        const Section& strings = sections[symbols.m_link];
        std::vector<unsigned char> entries, names;
        if (!file.Read(symbols.m_offset, symbols.m_size, entries) ||
            !file.Read(strings.m_offset, strings.m_size, names))
            continue;
        for (std::uint64_t at = 0; at + symbolSize <= entries.size(); at += symbols.m_entrySize) {
            const std::size_t e = static_cast<std::size_t>(at);
            const std::uint64_t nameAt = Number(entries, e, 4);
            if (nameAt >= names.size())
                continue;
            const std::size_t available = names.size() - static_cast<std::size_t>(nameAt);
            if (symbol.size() >= available ||
                std::string_view(reinterpret_cast<const char*>(names.data()) + nameAt,
                                 symbol.size()) != symbol ||
                names[static_cast<std::size_t>(nameAt) + symbol.size()] != 0)
                continue;
            const std::uint64_t value = Number(entries, e + (wide ? 8 : 4), word);
            const std::uint64_t size = Number(entries, e + (wide ? 16 : 8), word);
            const std::uint64_t index = Number(entries, e + (wide ? 6 : 14), 2);
            if (index == kUndefinedSection || index >= sections.size())
                return std::nullopt;
            const Section& holder = sections[static_cast<std::size_t>(index)];
            if (holder.m_type == kSectionNoBits || value < holder.m_address ||
                value - holder.m_address >= holder.m_size)
                return std::nullopt;
            const std::uint64_t within = value - holder.m_address;
            std::uint64_t length = std::min<std::uint64_t>(holder.m_size - within, maxLength);
            if (size != 0)
                length = std::min(length, size);
            std::vector<unsigned char> bytes;
            if (!file.Read(holder.m_offset + within, length, bytes))
                return std::nullopt;
            std::string text;
            for (unsigned char c : bytes) {
                if (c == 0)
                    break;
                text += static_cast<char>(c);
            }
            return text;
        }
    }
    return std::nullopt;
}

platform::VersionQuad ExportedFileVersion(const std::string& nativePath) {
    const auto text = ExportedText(nativePath, PONTIX_MODULE_VERSION_NAME);
    if (!text)
        return {0, 0, 0, 0};
    return platform::ParseVersionQuad(*text);
}

} // namespace pontix
