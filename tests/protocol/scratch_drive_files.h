#pragma once

#include "support/scratch_dir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pontix::test {

// A scratch folder that serves as drive C:, with the file helpers the transfer tests use.
class ScratchDriveFiles {
public:
    explicit ScratchDriveFiles(const std::string& hint) : m_root(hint) {}

    const std::filesystem::path& RootPath() const { return m_root.path(); }
    std::filesystem::path Native(const std::string& relative) const {
        return m_root.path() / relative;
    }
    // "C:\<relative with backslashes>"
    static std::u16string Windows(const std::string& relative) {
        std::u16string path = u"C:\\";
        for (char c : relative)
            path += c == '/' ? u'\\' : static_cast<char16_t>(c);
        return path;
    }

    // A file of `size` bytes whose content depends on `seed`.
    std::vector<std::uint8_t> MakeFile(const std::string& relative, std::size_t size,
                                       std::uint32_t seed = 1) const {
        std::vector<std::uint8_t> bytes(size);
        std::uint32_t x = seed * 2654435761u + 12345u;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(x >> 16);
        }
        const auto native = Native(relative);
        std::filesystem::create_directories(native.parent_path());
        std::ofstream(native, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    std::vector<std::uint8_t> ReadFile(const std::string& relative) const {
        std::ifstream in(Native(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(Native(relative));
    }
    // Names in a folder, hidden ones included (staging files start with a dot).
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        if (!std::filesystem::exists(Native(folder)))
            return names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    ScratchDir m_root;
};

} // namespace pontix::test
