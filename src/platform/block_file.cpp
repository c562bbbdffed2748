#include "platform/block_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

uint32_t FileError(int err) {
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
        return 5;
    case EROFS:
        return 19;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case ENAMETOOLONG:
        return 206;
    case EINVAL:
        return 87;
    case EISDIR:
        return 5;
    default:
        return 31;
    }
}

constexpr size_t kAlignment = 4096;

// Unbuffered I/O wants aligned memory, offsets and lengths; the file keeps an aligned
// bounce buffer and drops O_DIRECT for good the first time the file system refuses a
// transfer, since nothing then reaches the device unbuffered anyway.
class DirectBlockFile final : public BlockFile {
public:
    DirectBlockFile(int fd, std::string path, bool direct)
        : m_fd(fd), m_path(std::move(path)), m_direct(direct) {}
    ~DirectBlockFile() override {
        ::close(m_fd);
        std::free(m_bounce);
    }

    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length) override {
        std::lock_guard lock(m_lock);
        if (m_direct && Aligned(offset, length)) {
            if (!Reserve(length))
                return 8; // not enough memory
            ssize_t got = ::pread(m_fd, m_bounce, length, static_cast<off_t>(offset));
            if (got >= 0) {
                std::memcpy(buffer, m_bounce, static_cast<size_t>(got));
                if (static_cast<uint32_t>(got) < length)
                    std::memset(static_cast<uint8_t*>(buffer) + got, 0, length - got);
                return 0;
            }
            if (errno != EINVAL)
                return FileError(errno);
        }
        if (uint32_t error = LeaveDirect())
            return error;
        return Plain(offset, buffer, length, false);
    }

    uint32_t WriteAt(uint64_t offset, const void* buffer, uint32_t length) override {
        std::lock_guard lock(m_lock);
        if (m_direct && Aligned(offset, length)) {
            if (!Reserve(length))
                return 8;
            std::memcpy(m_bounce, buffer, length);
            if (FullWrite(m_bounce, length, offset))
                return 0;
            if (errno != EINVAL)
                return FileError(errno);
        }
        if (uint32_t error = LeaveDirect())
            return error;
        return Plain(offset, const_cast<void*>(buffer), length, true);
    }

    uint32_t Flush() override {
        std::lock_guard lock(m_lock);
        return ::fsync(m_fd) == 0 ? 0 : FileError(errno);
    }

private:
    static bool Aligned(uint64_t offset, uint32_t length) {
        return offset % 512 == 0 && length % 512 == 0;
    }

    bool Reserve(uint32_t length) {
        if (length <= m_bounceSize)
            return true;
        void* memory = nullptr;
        size_t size = (length + kAlignment - 1) / kAlignment * kAlignment;
        if (::posix_memalign(&memory, kAlignment, size) != 0)
            return false;
        std::free(m_bounce);
        m_bounce = memory;
        m_bounceSize = static_cast<uint32_t>(size);
        return true;
    }

    bool FullWrite(const void* data, uint32_t length, uint64_t offset) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        uint32_t done = 0;
        while (done < length) {
            ssize_t put =
                ::pwrite(m_fd, bytes + done, length - done, static_cast<off_t>(offset + done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += static_cast<uint32_t>(put);
        }
        return true;
    }

    uint32_t LeaveDirect() {
        if (!m_direct)
            return 0;
        int flags = ::fcntl(m_fd, F_GETFL);
        if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_DIRECT) != 0)
            return FileError(errno);
        m_direct = false;
        return 0;
    }

    uint32_t Plain(uint64_t offset, void* buffer, uint32_t length, bool write) {
        if (write)
            return FullWrite(buffer, length, offset) ? 0 : FileError(errno);
        auto* bytes = static_cast<uint8_t*>(buffer);
        uint32_t done = 0;
        while (done < length) {
            ssize_t got =
                ::pread(m_fd, bytes + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return FileError(errno);
            }
            if (got == 0)
                break;
            done += static_cast<uint32_t>(got);
        }
        // Beyond the end of the file reads as zeros, like unwritten blocks of a device.
        std::memset(bytes + done, 0, length - done);
        return 0;
    }

    std::mutex m_lock;
    int m_fd;
    std::string m_path;
    bool m_direct;
    void* m_bounce = nullptr;
    uint32_t m_bounceSize = 0;
};

} // namespace

std::unique_ptr<BlockFile> CreateBlockFile(const std::string& path, uint32_t& error) {
    const int flags = O_RDWR | O_CREAT | O_TRUNC | O_SYNC | O_CLOEXEC;
    bool direct = true;
    int fd = ::open(path.c_str(), flags | O_DIRECT, 0644);
    if (fd < 0 && errno == EINVAL) {
        direct = false;
        fd = ::open(path.c_str(), flags, 0644);
    }
    if (fd < 0) {
        error = FileError(errno);
        return nullptr;
    }
    error = 0;
    return std::make_unique<DirectBlockFile>(fd, path, direct);
}

} // namespace pontix::platform
