#include "platform/find_files.h"

#include "platform/file_info_at.h"
#include "platform/native_file_ops.h"
#include "platform/path_translation.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <utility>

namespace pontix::platform {

namespace {

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasWildcard(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

} // namespace

std::u16string FindData::WideName() const {
    return Utf16FromAnsi(name);
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::optional<FindFiles> FindFiles::Open(const std::string& nativeFolder,
                                         const std::string& pattern) {
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir) {
        const int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? win32::kPathNotFound
                                                     : native::ErrorForPath(err, nativeFolder));
        return std::nullopt;
    }
    FindFiles find(dir, pattern.empty() ? std::string("*") : pattern);
    FindData first;
    if (!find.Advance(first)) {
        SetLastError(win32::kFileNotFound);
        return std::nullopt;
    }
    find.m_pending = std::move(first);
    return find;
}

FindFiles::FindFiles(FindFiles&& other) noexcept
    : m_dir(std::exchange(other.m_dir, nullptr)), m_pattern(std::move(other.m_pattern)),
      m_pending(std::move(other.m_pending)) {}

FindFiles& FindFiles::operator=(FindFiles&& other) noexcept {
    if (this != &other) {
        CloseDir();
        m_dir = std::exchange(other.m_dir, nullptr);
        m_pattern = std::move(other.m_pattern);
        m_pending = std::move(other.m_pending);
    }
    return *this;
}

FindFiles::~FindFiles() {
    CloseDir();
}

void FindFiles::CloseDir() {
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
    m_dir = nullptr;
}

bool FindFiles::Next(FindData& data) {
    if (m_pending) {
        data = std::move(*m_pending);
        m_pending.reset();
        return true;
    }
    if (Advance(data))
        return true;
    SetLastError(win32::kNoMoreFiles);
    return false;
}

bool FindFiles::Advance(FindData& data) {
    if (!m_dir)
        return false;
    auto* dir = static_cast<DIR*>(m_dir);
    const bool literal = !HasWildcard(m_pattern);
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            return false;
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (literal ? name != m_pattern : !MatchesWildcard(m_pattern, name))
            continue;
        // An entry removed since it was listed is simply not reported.
        auto info = detail::InfoAt(::dirfd(dir), name, name);
        if (!info)
            continue;
        data.info = *info;
        // Names leave in their Windows form: a backslash inside a native name would otherwise
        // read as a separator when the name is joined to its folder again.
        data.name = WindowsRelativeFromNative(name);
        return true;
    }
}

} // namespace pontix::platform
