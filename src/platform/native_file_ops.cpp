#include "platform/native_file_ops.h"

#include "platform/file_info_at.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace pontix::platform {

namespace {

constexpr const char* kDosAttributeName = "user.DOSATTRIB";
constexpr uint32_t kStorableBits = attr::kHidden | attr::kSystem | attr::kArchive;

std::string LeafOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string ParentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

FileTime FromTimestamp(const struct statx_timestamp& ts) {
    return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

uint32_t ImpliedAttributes(mode_t mode, const std::string& leaf) {
    uint32_t bits = 0;
    if (S_ISDIR(mode))
        bits |= attr::kDirectory;
    else if (S_ISREG(mode))
        bits |= attr::kArchive;
    else
        bits |= attr::kSystem;
    if (!leaf.empty() && leaf[0] == '.' && leaf != "." && leaf != "..")
        bits |= attr::kHidden;
    return bits;
}

bool Fail(uint32_t code) {
    SetLastError(code);
    return false;
}

// Removes one entry of an open folder; a folder is opened without following a link, so a
// link swapped in meanwhile is never walked into.
bool RemoveTreeAt(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folderFd, name, 0) == 0;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string child = entry->d_name;
        if (child == "." || child == "..")
            continue;
        if (!RemoveTreeAt(::dirfd(dir), child.c_str())) {
            removed = false;
            break;
        }
    }
    const int err = errno;
    ::closedir(dir);
    if (!removed) {
        errno = err;
        return false;
    }
    return ::unlinkat(folderFd, name, AT_REMOVEDIR) == 0;
}

} // namespace

namespace detail {

uint32_t StoredAttributes(const std::string& path) {
    char text[32] = {};
    const ssize_t length = ::getxattr(path.c_str(), kDosAttributeName, text, sizeof text - 1);
    // Only our own text form is read; other programs keep binary blobs under the same name.
    if (length < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return 0;
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 16)) & kStorableBits;
}

void TimesForUpdate(const FileTime* lastAccess, const FileTime* lastWrite,
                    struct timespec (&times)[2]) {
    const FileTime* given[2] = {lastAccess, lastWrite};
    for (int i = 0; i < 2; ++i) {
        if (given[i]) {
            int64_t seconds = 0;
            uint32_t nanoseconds = 0;
            UnixFromFileTime(*given[i], seconds, nanoseconds);
            times[i].tv_sec = static_cast<time_t>(seconds);
            times[i].tv_nsec = nanoseconds;
        } else {
            times[i].tv_sec = 0;
            times[i].tv_nsec = UTIME_OMIT;
        }
    }
}

std::optional<FileInfo> InfoAt(int dirFd, const std::string& name, const std::string& leafName) {
    // An empty name asks about the open file itself.
    const int emptyPath = name.empty() ? AT_EMPTY_PATH : 0;
    struct statx link {};
    if (::statx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW | emptyPath,
                STATX_BASIC_STATS | STATX_BTIME, &link) != 0)
        return std::nullopt;
    FileInfo info;
    struct statx target = link;
    const bool isLink = S_ISLNK(link.stx_mode);
    if (isLink) {
        // A link shows as its target with the reparse bit; a dangling link as a file.
        struct statx followed {};
        if (::statx(dirFd, name.c_str(), emptyPath, STATX_BASIC_STATS | STATX_BTIME, &followed) ==
            0)
            target = followed;
        else
            target.stx_mode = S_IFREG | (link.stx_mode & 07777);
    }
    info.attributes = ImpliedAttributes(target.stx_mode, leafName);
    if (isLink)
        info.attributes |= attr::kReparsePoint;
    if ((target.stx_mode & S_IWUSR) == 0 && !isLink)
        info.attributes |= attr::kReadOnly;
    if (!isLink) {
        std::string full = name;
        if (dirFd != AT_FDCWD) {
            char fdPath[64];
            std::snprintf(fdPath, sizeof fdPath, "/proc/self/fd/%d", dirFd);
            full = name.empty() ? std::string(fdPath) : fdPath + ("/" + name);
        }
        info.attributes |= StoredAttributes(full);
    }
    info.size = S_ISDIR(target.stx_mode) ? 0 : target.stx_size;
    info.lastAccess = FromTimestamp(target.stx_atime);
    info.lastWrite = FromTimestamp(target.stx_mtime);
    info.creation = (target.stx_mask & STATX_BTIME) ? FromTimestamp(target.stx_btime)
                                                    : FromTimestamp(target.stx_ctime);
    return info;
}

} // namespace detail

namespace native {

std::optional<std::string> ReadExtendedAttribute(const std::string& path, const std::string& name) {
    // Sized first, then read; a value that grows in between is asked for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            break;
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t length = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (length >= 0) {
            value.resize(static_cast<size_t>(length));
            return value;
        }
        if (errno != ERANGE)
            break;
    }
    SetLastError(ErrorForPath(errno, path));
    return std::nullopt;
}

bool WriteExtendedAttribute(const std::string& path, const std::string& name,
                            std::string_view value) {
    if (::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0)
        return true;
    return Fail(ErrorForPath(errno, path));
}

std::optional<bool> OnSameFileSystem(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) != 0) {
        SetLastError(ErrorForPath(errno, first));
        return std::nullopt;
    }
    if (::stat(second.c_str(), &b) != 0) {
        SetLastError(ErrorForPath(errno, second));
        return std::nullopt;
    }
    return a.st_dev == b.st_dev;
}

uint32_t ErrorForPath(int err, const std::string& path) {
    if (err == ENOENT) {
        struct stat st {};
        const std::string parent = ParentOf(path);
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return win32::kPathNotFound;
        return win32::kFileNotFound;
    }
    if (err == ENOTDIR)
        return win32::kPathNotFound;
    return Win32ErrorFromErrno(err);
}

std::optional<FileInfo> GetInfo(const std::string& path) {
    if (path.empty()) {
        SetLastError(win32::kPathNotFound);
        return std::nullopt;
    }
    auto info = detail::InfoAt(AT_FDCWD, path, LeafOf(path));
    if (!info)
        SetLastError(ErrorForPath(errno, path));
    return info;
}

uint32_t GetAttributes(const std::string& path) {
    auto info = GetInfo(path);
    return info ? info->attributes : kInvalidFileAttributes;
}

bool SetAttributes(const std::string& path, uint32_t attributes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return Fail(ErrorForPath(errno, path));
    if (S_ISLNK(st.st_mode))
        return true; // a link has no attributes of its own here
    mode_t mode = st.st_mode & 07777;
    if (attributes & attr::kReadOnly)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0)
        return Fail(ErrorForPath(errno, path));
    const uint32_t extra =
        attributes & kStorableBits & ~ImpliedAttributes(st.st_mode, LeafOf(path));
    if (extra != 0) {
        char text[16];
        const int length = std::snprintf(text, sizeof text, "0x%x", extra);
        if (::setxattr(path.c_str(), kDosAttributeName, text, static_cast<size_t>(length), 0) !=
                0 &&
            errno != ENOTSUP && errno != EPERM)
            return Fail(ErrorForPath(errno, path));
    } else if (::removexattr(path.c_str(), kDosAttributeName) != 0 && errno != ENODATA &&
               errno != ENOTSUP && errno != EPERM) {
        return Fail(ErrorForPath(errno, path));
    }
    return true;
}

bool CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    if (errno == EEXIST)
        return Fail(win32::kAlreadyExists);
    if (errno == ENOENT)
        return Fail(win32::kPathNotFound);
    return Fail(ErrorForPath(errno, path));
}

bool DeleteFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return Fail(ErrorForPath(errno, path));
    if (S_ISDIR(st.st_mode))
        return Fail(win32::kAccessDenied);
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        return Fail(win32::kAccessDenied);
    if (::unlink(path.c_str()) != 0)
        return Fail(ErrorForPath(errno, path));
    return true;
}

bool RemoveFolder(const std::string& path) {
    if (::rmdir(path.c_str()) == 0)
        return true;
    switch (errno) {
    case ENOTEMPTY:
    case EEXIST:
        return Fail(win32::kDirNotEmpty);
    case ENOTDIR: {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0)
            return Fail(win32::kDirectory);
        return Fail(win32::kPathNotFound);
    }
    case EBUSY:
        return Fail(win32::kCurrentDirectory);
    default:
        return Fail(ErrorForPath(errno, path));
    }
}

bool RemoveTree(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::string leaf = LeafOf(trimmed);
    if (trimmed.empty() || trimmed[0] != '/' || leaf == "/" || leaf == "." || leaf == "..")
        return Fail(win32::kInvalidParameter);
    const int parent = ::open(ParentOf(trimmed).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return Fail(ErrorForPath(errno, trimmed));
    const bool removed = RemoveTreeAt(parent, leaf.c_str());
    const int err = errno;
    ::close(parent);
    return removed || Fail(ErrorForPath(err, trimmed));
}

bool Move(const std::string& from, const std::string& to, bool replace) {
    int rc = 0;
    if (replace) {
        rc = ::rename(from.c_str(), to.c_str());
    } else {
        rc = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                                        RENAME_NOREPLACE));
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // File systems without the no-replace flag: check, then rename.
            struct stat st {};
            if (::lstat(to.c_str(), &st) == 0)
                return Fail(win32::kAlreadyExists);
            rc = ::rename(from.c_str(), to.c_str());
        }
    }
    if (rc == 0)
        return true;
    const int err = errno;
    if (err == EEXIST || err == ENOTEMPTY)
        return Fail(win32::kAlreadyExists);
    if (err == ENOENT || err == ENOTDIR) {
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0)
            return Fail(ErrorForPath(errno, from));
        return Fail(win32::kPathNotFound);
    }
    return Fail(Win32ErrorFromErrno(err));
}

bool SetTimes(const std::string& path, const FileTime* /*creation*/, const FileTime* lastAccess,
              const FileTime* lastWrite) {
    struct timespec times[2];
    detail::TimesForUpdate(lastAccess, lastWrite, times);
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return Fail(ErrorForPath(errno, path));
    return true;
}

} // namespace native
} // namespace pontix::platform
