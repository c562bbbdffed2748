#include "platform/named_mutex.h"

#include "platform/folders.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace pontix::platform {

std::string NamedMutex::FileNameFor(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || (c == '.' && !out.empty())) {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out + ".lock";
}

std::optional<NamedMutex> NamedMutex::Create(const std::string& name,
                                             const std::string& runtimeFolder) {
    if (name.empty()) {
        SetLastError(win32::kInvalidName);
        return std::nullopt;
    }
    std::string folder;
    if (runtimeFolder.empty()) {
        auto sub = RuntimeSubfolder("mutex");
        if (!sub)
            return std::nullopt;
        folder = *sub;
    } else {
        folder = runtimeFolder + "/mutex";
        if (!CreateFolderPath(folder, 0700))
            return std::nullopt;
    }
    const std::string path = folder + "/" + FileNameFor(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return std::nullopt;
    }
    NamedMutex mutex(fd, false);
    if (!mutex.TryAcquire()) {
        if (LastError() != win32::kAlreadyExists)
            return std::nullopt;
    } else {
        SetLastError(win32::kSuccess);
    }
    return mutex;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_alreadyExisted(other.m_alreadyExisted) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_alreadyExisted = other.m_alreadyExisted;
    }
    return *this;
}

NamedMutex::~NamedMutex() {
    Release();
}

bool NamedMutex::TryAcquire() {
    if (m_fd < 0) {
        SetLastError(win32::kInvalidHandle);
        return false;
    }
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            m_alreadyExisted = true;
            SetLastError(win32::kAlreadyExists);
        } else {
            SetLastErrorFromErrno(errno);
        }
        return false;
    }
    m_alreadyExisted = false;
    return true;
}

void NamedMutex::Release() {
    if (m_fd < 0)
        return;
    // Closing drops the lock; the file stays so that a waiting process keeps its inode.
    ::close(std::exchange(m_fd, -1));
}

} // namespace pontix::platform
