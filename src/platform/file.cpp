#include "platform/file.h"

#include "platform/file_info_at.h"
#include "platform/native_file_ops.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pontix::platform {

namespace {

bool Fail(uint32_t code) {
    SetLastError(code);
    return false;
}

std::string LeafOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::optional<File> File::Open(const std::string& nativePath, FileAccess access,
                               CreateDisposition disposition, uint32_t flags) {
    if (nativePath.empty()) {
        SetLastError(win32::kPathNotFound);
        return std::nullopt;
    }
    const bool writing = access != FileAccess::Read;
    int openFlags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read:
        openFlags |= O_RDONLY;
        break;
    case FileAccess::Write:
        openFlags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        openFlags |= O_RDWR;
        break;
    }
    if (flags & file_flags::kWriteThrough)
        openFlags |= O_DSYNC;
    const bool noFollow = (flags & file_flags::kNoFollow) != 0;
    if (noFollow)
        openFlags |= O_NOFOLLOW;

    struct stat before {};
    const bool existed = (noFollow ? ::lstat(nativePath.c_str(), &before)
                                   : ::stat(nativePath.c_str(), &before)) == 0;
    const bool truncates = disposition == CreateDisposition::CreateAlways ||
                           disposition == CreateDisposition::TruncateExisting;
    if (existed) {
        if (disposition == CreateDisposition::CreateNew) {
            SetLastError(win32::kFileExists);
            return std::nullopt;
        }
        if (S_ISDIR(before.st_mode) || (S_ISREG(before.st_mode) && (writing || truncates) &&
                                        (before.st_mode & S_IWUSR) == 0)) {
            SetLastError(win32::kAccessDenied);
            return std::nullopt;
        }
    }
    switch (disposition) {
    case CreateDisposition::CreateNew:
        openFlags |= O_CREAT | O_EXCL;
        break;
    case CreateDisposition::CreateAlways:
        openFlags |= O_CREAT | O_TRUNC;
        break;
    case CreateDisposition::OpenExisting:
        break;
    case CreateDisposition::OpenAlways:
        openFlags |= O_CREAT;
        break;
    case CreateDisposition::TruncateExisting:
        if (!writing) {
            SetLastError(win32::kInvalidParameter);
            return std::nullopt;
        }
        openFlags |= O_TRUNC;
        break;
    }
    const int fd = ::open(nativePath.c_str(), openFlags, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST)
            SetLastError(win32::kFileExists);
        else if (err == ENOENT && (openFlags & O_CREAT))
            SetLastError(win32::kPathNotFound);
        else
            SetLastError(native::ErrorForPath(err, nativePath));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(win32::kAccessDenied);
        return std::nullopt;
    }
    const bool reportsExisting = existed && (disposition == CreateDisposition::CreateAlways ||
                                             disposition == CreateDisposition::OpenAlways);
    SetLastError(reportsExisting ? win32::kAlreadyExists : win32::kSuccess);
    return File(fd, nativePath);
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

File::~File() {
    Close();
}

bool File::Read(void* buffer, size_t length, size_t& done) {
    done = 0;
    if (m_fd < 0)
        return Fail(win32::kInvalidHandle);
    auto* bytes = static_cast<char*>(buffer);
    while (done < length) {
        const ssize_t n = ::read(m_fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Win32ErrorFromErrno(errno));
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool File::Write(const void* buffer, size_t length, size_t& done) {
    done = 0;
    if (m_fd < 0)
        return Fail(win32::kInvalidHandle);
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < length) {
        const ssize_t n = ::write(m_fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Win32ErrorFromErrno(errno));
        }
        if (n == 0)
            return Fail(win32::kDiskFull);
        done += static_cast<size_t>(n);
    }
    return true;
}

bool File::Write(const void* buffer, size_t length) {
    size_t done = 0;
    return Write(buffer, length, done);
}

bool File::Seek(int64_t offset, SeekOrigin origin, uint64_t* newPosition) {
    if (m_fd < 0)
        return Fail(win32::kInvalidHandle);
    const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    const off_t position = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (position < 0)
        return Fail(Win32ErrorFromErrno(errno));
    if (newPosition)
        *newPosition = static_cast<uint64_t>(position);
    return true;
}

bool File::SetSize(uint64_t size) {
    if (m_fd < 0)
        return Fail(win32::kInvalidHandle);
    while (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR)
            return Fail(Win32ErrorFromErrno(errno));
    }
    return true;
}

std::optional<uint64_t> File::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        SetLastError(m_fd < 0 ? win32::kInvalidHandle : Win32ErrorFromErrno(errno));
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

bool File::Flush() {
    if (m_fd < 0)
        return Fail(win32::kInvalidHandle);
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        return Fail(Win32ErrorFromErrno(errno));
    return true;
}

bool File::Close() {
    if (m_fd < 0)
        return true;
    const int fd = std::exchange(m_fd, -1);
    // The descriptor is gone whatever close reports; a failure still means lost data.
    if (::close(fd) != 0 && errno != EINTR)
        return Fail(Win32ErrorFromErrno(errno));
    return true;
}

std::optional<FileInfo> File::Info() const {
    if (m_fd < 0) {
        SetLastError(win32::kInvalidHandle);
        return std::nullopt;
    }
    auto info = detail::InfoAt(m_fd, "", LeafOf(m_path));
    if (!info)
        SetLastErrorFromErrno(errno);
    return info;
}

std::optional<FileStamp> File::Stamp() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        SetLastError(m_fd < 0 ? win32::kInvalidHandle : Win32ErrorFromErrno(errno));
        return std::nullopt;
    }
    return FileStamp{
        static_cast<uint64_t>(st.st_size),
        FileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec))};
}

bool File::SetTimes(const FileTime* /*creation*/, const FileTime* lastAccess,
                    const FileTime* lastWrite) {
    if (m_fd < 0)
        return Fail(win32::kInvalidHandle);
    struct timespec times[2];
    detail::TimesForUpdate(lastAccess, lastWrite, times);
    if (::futimens(m_fd, times) != 0)
        return Fail(Win32ErrorFromErrno(errno));
    return true;
}

} // namespace pontix::platform
