#include "platform/trash.h"

#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/native_file_ops.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

std::string PercentEncode(const std::string& path) {
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

std::string DeletionDate() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The mount point that holds the path: the highest folder on the same device.
std::string TopFolderOf(const std::string& path, dev_t device) {
    std::string top = path;
    while (top != "/") {
        const std::string parent = ParentOf(top);
        struct stat st {};
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

bool IsUsableSharedTrash(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

// Finds the trash for a file on another device than the home trash.
std::optional<std::string> VolumeTrashFor(const std::string& path, dev_t device) {
    const std::string top = TopFolderOf(path, device);
    const std::string base = top == "/" ? std::string() : top;
    const std::string uid = std::to_string(::geteuid());
    if (IsUsableSharedTrash(base + "/.Trash")) {
        const std::string shared = base + "/.Trash/" + uid;
        if (CreateFolderPath(shared, 0700))
            return shared;
    }
    const std::string own = base + "/.Trash-" + uid;
    if (!CreateFolderPath(own, 0700))
        return std::nullopt;
    return own;
}

enum class Trashing { Done, NoTrash, Failed };

// The device a folder made at `path` would be on: that of the nearest existing folder.
std::optional<dev_t> DeviceFor(const std::string& path) {
    for (std::string at = path; !at.empty(); at = ParentOf(at)) {
        struct stat st {};
        if (::stat(at.c_str(), &st) == 0)
            return st.st_dev;
        if (at == "/" || at.find('/') == std::string::npos)
            break;
    }
    return std::nullopt;
}

bool MakeTrashFolders(const std::string& trash) {
    return CreateFolderPath(trash + "/files", 0700) && CreateFolderPath(trash + "/info", 0700);
}

struct TrashPlace {
    std::string m_folder;
    std::string m_recordedPath;
};

// The trash for an item of that device: the home trash on its own volume, else the
// volume's; nothing (with the last error) when it cannot be made.
std::optional<TrashPlace> TrashFor(const std::string& absolute, dev_t device) {
    const std::string home = HomeTrashFolder();
    if (DeviceFor(home) == device) {
        if (!MakeTrashFolders(home))
            return std::nullopt;
        return TrashPlace{home, absolute};
    }
    auto volumeTrash = VolumeTrashFor(absolute, device);
    if (!volumeTrash || !MakeTrashFolders(*volumeTrash))
        return std::nullopt;
    // Paths in a volume's trash are relative to its top folder.
    const std::string top = TopFolderOf(absolute, device);
    return TrashPlace{*volumeTrash, top == "/" ? absolute : absolute.substr(top.size() + 1)};
}

Trashing Trash(const std::string& nativePath, std::string* trashFolder) {
    char resolvedParent[PATH_MAX];
    std::string path = nativePath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) != 0) {
        SetLastError(path.empty() || path[0] != '/' ? win32::kInvalidParameter
                                                    : native::ErrorForPath(errno, path));
        return Trashing::Failed;
    }
    // The record names the real location, links in the folders above resolved.
    if (!::realpath(ParentOf(path).c_str(), resolvedParent)) {
        SetLastErrorFromErrno(errno);
        return Trashing::Failed;
    }
    const std::string leaf = path.substr(path.rfind('/') + 1);
    std::string absolute = std::string(resolvedParent) + (resolvedParent[1] ? "/" : "") + leaf;

    const auto place = TrashFor(absolute, st.st_dev);
    if (!place)
        return Trashing::NoTrash;
    const std::string& trash = place->m_folder;
    const std::string record = "[Trash Info]\nPath=" + PercentEncode(place->m_recordedPath) +
                               "\nDeletionDate=" + DeletionDate() + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string name = attempt == 1 ? leaf : leaf + "." + std::to_string(attempt);
        const std::string info = trash + "/info/" + name + ".trashinfo";
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            SetLastErrorFromErrno(errno);
            return Trashing::Failed;
        }
        const bool written =
            ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        const int writeErr = errno;
        ::close(fd);
        if (!written) {
            ::unlink(info.c_str());
            SetLastErrorFromErrno(writeErr ? writeErr : ENOSPC);
            return Trashing::Failed;
        }
        const std::string target = trash + "/files/" + name;
        struct stat existing {};
        if (::lstat(target.c_str(), &existing) == 0) {
            ::unlink(info.c_str()); // a stray file without its record; try the next name
            continue;
        }
        if (::rename(path.c_str(), target.c_str()) != 0) {
            const int err = errno;
            ::unlink(info.c_str());
            SetLastErrorFromErrno(err);
            return Trashing::Failed;
        }
        if (trashFolder)
            *trashFolder = trash;
        return Trashing::Done;
    }
    SetLastError(win32::kAlreadyExists);
    return Trashing::Failed;
}

} // namespace

std::string HomeTrashFolder() {
    if (auto data = GetNonEmptyEnv("XDG_DATA_HOME")) {
        std::string folder = *data;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder + "/Trash";
    }
    return HomeFolder() + "/.local/share/Trash";
}

bool MoveToTrash(const std::string& nativePath, std::string* trashFolder) {
    return Trash(nativePath, trashFolder) == Trashing::Done;
}

std::optional<TrashOutcome> MoveToTrashOrDelete(const std::string& nativePath,
                                                std::string* trashFolder) {
    switch (Trash(nativePath, trashFolder)) {
    case Trashing::Done:
        return TrashOutcome::Trashed;
    case Trashing::NoTrash:
        if (native::RemoveTree(nativePath))
            return TrashOutcome::Deleted;
        return std::nullopt;
    case Trashing::Failed:
        break;
    }
    return std::nullopt;
}

} // namespace pontix::platform
