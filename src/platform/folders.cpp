#include "platform/folders.h"

#include "platform/environment.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pontix::platform {

namespace {

std::string DropTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool EnsurePrivateFolder(const std::string& path) {
    struct stat st {};
    // Asked for at every pipe message: a folder already in order costs one look.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 0777) == 0700)
        return true;
    if (!CreateFolderPath(path, 0700))
        return false;
    if (::lstat(path.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        SetLastError(win32::kAccessDenied);
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

struct UserDirName {
    SpecialFolder folder;
    const char* key;
    const char* fallback;
};

constexpr UserDirName kUserDirs[] = {
    {SpecialFolder::Desktop, "XDG_DESKTOP_DIR", "Desktop"},
    {SpecialFolder::Documents, "XDG_DOCUMENTS_DIR", "Documents"},
    {SpecialFolder::Pictures, "XDG_PICTURES_DIR", "Pictures"},
    {SpecialFolder::Music, "XDG_MUSIC_DIR", "Music"},
    {SpecialFolder::Videos, "XDG_VIDEOS_DIR", "Videos"},
    {SpecialFolder::Downloads, "XDG_DOWNLOAD_DIR", "Downloads"},
};

// One line of user-dirs.dirs: KEY="$HOME/rest" or KEY="/absolute"; anything else is not
// a path this file may name.
std::optional<std::string> ParseUserDirLine(const std::string& line, const std::string& key,
                                            const std::string& home) {
    const std::string prefix = key + "=\"";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const auto end = line.rfind('"');
    if (end == std::string::npos || end < prefix.size())
        return std::nullopt;
    std::string value;
    for (size_t i = prefix.size(); i < end; ++i) {
        if (line[i] == '\\' && i + 1 < end)
            ++i;
        value += line[i];
    }
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
        return DropTrailingSlashes(home + value.substr(5));
    if (!value.empty() && value[0] == '/')
        return DropTrailingSlashes(value);
    return std::nullopt;
}

} // namespace

std::string HomeFolder() {
    if (auto home = GetNonEmptyEnv("HOME"))
        return DropTrailingSlashes(*home);
    struct passwd entry {};
    struct passwd* result = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir && result->pw_dir[0] != '\0')
        return DropTrailingSlashes(result->pw_dir);
    return "/";
}

std::string ConfigFolder() {
    if (auto home = GetNonEmptyEnv("PONTIX_HOME"))
        return DropTrailingSlashes(*home);
    if (auto xdg = GetNonEmptyEnv("XDG_CONFIG_HOME"))
        return DropTrailingSlashes(*xdg) + "/pontix";
    return HomeFolder() + "/.config/pontix";
}

std::optional<std::string> RuntimeFolder() {
    std::string path;
    if (auto dir = GetNonEmptyEnv("PONTIX_RUNTIME_DIR"))
        path = DropTrailingSlashes(*dir);
    else if (auto xdg = GetNonEmptyEnv("XDG_RUNTIME_DIR"))
        path = DropTrailingSlashes(*xdg) + "/pontix";
    else
        path = "/tmp/pontix-" + std::to_string(::geteuid());
    if (!EnsurePrivateFolder(path))
        return std::nullopt;
    return path;
}

std::optional<std::string> RuntimeSubfolder(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        SetLastError(win32::kInvalidName);
        return std::nullopt;
    }
    auto root = RuntimeFolder();
    if (!root)
        return std::nullopt;
    std::string path = *root + "/" + name;
    if (!EnsurePrivateFolder(path))
        return std::nullopt;
    return path;
}

std::string TempFolder() {
    if (auto tmp = GetNonEmptyEnv("TMPDIR"))
        return DropTrailingSlashes(*tmp);
    return "/tmp";
}

std::string ProgramPath() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool CreateFolderPath(const std::string& path, unsigned mode) {
    const std::string target = DropTrailingSlashes(path);
    if (target.empty()) {
        SetLastError(win32::kPathNotFound);
        return false;
    }
    // Every prefix that ends before a slash is a parent; the whole path comes last.
    for (size_t slash = target.find('/', 1); slash != std::string::npos;
         slash = target.find('/', slash + 1)) {
        if (target[slash - 1] == '/')
            continue;
        const std::string parent = target.substr(0, slash);
        if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) {
            SetLastErrorFromErrno(errno);
            return false;
        }
    }
    if (::mkdir(target.c_str(), mode) != 0 && errno != EEXIST) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(win32::kAlreadyExists);
        return false;
    }
    return true;
}

std::optional<std::string> SpecialFolderPath(SpecialFolder folder, bool create) {
    const std::string home = HomeFolder();
    const UserDirName* entry = nullptr;
    for (const auto& candidate : kUserDirs) {
        if (candidate.folder == folder)
            entry = &candidate;
    }
    if (!entry) {
        SetLastError(win32::kInvalidParameter);
        return std::nullopt;
    }
    std::string configHome = home + "/.config";
    if (auto xdg = GetNonEmptyEnv("XDG_CONFIG_HOME"))
        configHome = DropTrailingSlashes(*xdg);
    std::string path = home + "/" + entry->fallback;
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        if (auto value = ParseUserDirLine(line, entry->key, home))
            path = *value;
    }
    if (create && !CreateFolderPath(path, 0755))
        return std::nullopt;
    return path;
}

} // namespace pontix::platform
