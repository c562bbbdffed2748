#pragma once

#include "platform/file_attributes.h"

#include <optional>
#include <string>
#include <string_view>

// Listing a folder (FindFirstFile / FindNextFile and the run-time library's 64-bit find
// functions): name, attributes, 64-bit size and the three times of each entry.
//
// The pattern is matched without regard to ASCII case, with '*' and '?'; "*.*" matches every
// name, as there. A pattern without wildcards matches that one name. The entries "." and ".."
// are never returned. Entries come in the order the file system keeps them.
namespace pontix::platform {

struct FindData {
    FileInfo info;
    std::string name; // UTF-8, Windows form: a backslash of the native name is U+F05C
    std::u16string WideName() const;
};

// True when the name matches a Windows wildcard pattern.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

class FindFiles {
public:
    // Opens the folder and finds the first match. Fails with 3 when the folder is missing
    // (or is a file), 5 when it cannot be read, 2 when nothing matches.
    static std::optional<FindFiles> Open(const std::string& nativeFolder,
                                         const std::string& pattern = "*");

    FindFiles(FindFiles&& other) noexcept;
    FindFiles& operator=(FindFiles&& other) noexcept;
    FindFiles(const FindFiles&) = delete;
    FindFiles& operator=(const FindFiles&) = delete;
    ~FindFiles();

    // The next entry (the first call gives the first match); false with 18 at the end.
    bool Next(FindData& data);

private:
    FindFiles(void* dir, std::string pattern) : m_dir(dir), m_pattern(std::move(pattern)) {}
    bool Advance(FindData& data);
    void CloseDir();

    void* m_dir = nullptr; // DIR*
    std::string m_pattern;
    std::optional<FindData> m_pending;
};

} // namespace pontix::platform
