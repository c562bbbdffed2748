#pragma once

// What the end-to-end tests compare after a transfer: every path below a folder with, for
// files, the SHA-256 digest and the time; and files of reproducible content.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <openssl/evp.h>
#include <string>
#include <vector>

namespace pontix::test {

inline std::string Sha256Of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        static const char kHex[] = "0123456789abcdef";
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

// What a tree holds: every path below its root with, for files, the digest and the time.
struct TreeEntry {
    bool m_folder = false;
    std::uintmax_t m_size = 0;
    std::string m_sha;
    std::filesystem::file_time_type m_written{};
    bool operator==(const TreeEntry&) const = default;
};
using TreeImage = std::map<std::string, TreeEntry>;

inline TreeImage ImageOf(const std::filesystem::path& root) {
    TreeImage image;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        TreeEntry item;
        item.m_folder = entry.is_directory();
        if (!item.m_folder) {
            item.m_size = entry.file_size();
            item.m_sha = Sha256Of(entry.path());
            item.m_written = entry.last_write_time();
        }
        image[std::filesystem::relative(entry.path(), root).generic_string()] = item;
    }
    return image;
}

inline void WriteFile(const std::filesystem::path& path, std::size_t size, std::uint32_t seed) {
    std::filesystem::create_directories(path.parent_path());
    std::vector<char> bytes(size);
    std::uint32_t x = seed * 2654435761u + 7u;
    for (char& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 16);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    // A whole second, so that the time survives every conversion on the way exactly.
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::from_sys(
                  std::chrono::sys_seconds(std::chrono::seconds(1'600'000'000 + seed))));
}

} // namespace pontix::test
