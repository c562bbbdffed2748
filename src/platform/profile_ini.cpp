#include "platform/profile_ini.h"

#include "platform/ascii_text.h"
#include "platform/native_file_ops.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

#include <fstream>
#include <sstream>

namespace pontix::platform {

namespace {

std::string Decode(std::string_view content) {
    if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
        static_cast<unsigned char>(content[1]) == 0xFE)
        return AnsiFromUtf16(Utf16FromLeBytes(content.substr(2)));
    if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(content.substr(3));
    return std::string(content);
}

} // namespace

ProfileIni ProfileIni::Parse(std::string_view content) {
    ProfileIni ini;
    std::istringstream stream(Decode(content));
    std::string raw;
    Section* current = nullptr;
    while (std::getline(stream, raw)) {
        const std::string line(Trim(raw));
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            const auto close = line.find(']');
            const std::string name(
                Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            current = nullptr;
            for (auto& section : ini.m_sections) {
                if (SameName(section.name, name))
                    current = &section;
            }
            if (!current) {
                ini.m_sections.push_back({name, {}});
                current = &ini.m_sections.back();
            }
            continue;
        }
        const auto equals = line.find('=');
        if (!current || equals == std::string::npos)
            continue;
        std::string value(Trim(std::string_view(line).substr(equals + 1)));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        current->entries.push_back(
            {std::string(Trim(std::string_view(line).substr(0, equals))), value});
    }
    return ini;
}

std::optional<ProfileIni> ProfileIni::Load(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file) {
        auto attributes = native::GetAttributes(nativePath);
        if (attributes != kInvalidFileAttributes)
            SetLastError(win32::kAccessDenied);
        return std::nullopt;
    }
    std::stringstream content;
    content << file.rdbuf();
    return Parse(content.str());
}

std::optional<std::string> ProfileIni::Get(std::string_view section, std::string_view key) const {
    for (const auto& candidate : m_sections) {
        if (!SameName(candidate.name, section))
            continue;
        for (const auto& entry : candidate.entries) {
            if (SameName(entry.key, key))
                return entry.value;
        }
    }
    return std::nullopt;
}

std::string ProfileIni::GetString(std::string_view section, std::string_view key,
                                  std::string_view defaultValue, size_t maxLength) const {
    auto value = Get(section, key);
    std::string text = value ? *value : std::string(defaultValue);
    if (maxLength == 0)
        return {};
    if (text.size() > maxLength - 1) {
        size_t cut = maxLength - 1;
        // Never leave half a UTF-8 sequence behind.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

std::vector<std::string> ProfileIni::Sections() const {
    std::vector<std::string> names;
    for (const auto& section : m_sections)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> ProfileIni::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    for (const auto& candidate : m_sections) {
        if (!SameName(candidate.name, section))
            continue;
        for (const auto& entry : candidate.entries)
            keys.push_back(entry.key);
    }
    return keys;
}

std::string ReadProfileString(const std::string& nativePath, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              size_t maxLength) {
    auto ini = ProfileIni::Load(nativePath);
    if (!ini)
        return ProfileIni().GetString(section, key, defaultValue, maxLength);
    return ini->GetString(section, key, defaultValue, maxLength);
}

} // namespace pontix::platform
