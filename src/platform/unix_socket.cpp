#include "platform/unix_socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

using Clock = std::chrono::steady_clock;

// The few errno values sockets produce, as the Win32 codes callers expect.
uint32_t SocketError(int err) {
    switch (err) {
    case ENOENT:
    case ECONNREFUSED:
        return 2; // file not found: nobody listens there
    case EACCES:
    case EPERM:
        return 5;
    case ENAMETOOLONG:
        return 206;
    case EADDRINUSE:
        return 183;
    case ENOTDIR:
        return 3;
    case EPIPE:
    case ECONNRESET:
        return 109; // broken pipe
    case ETIMEDOUT:
        return 121;
    case EINVAL:
        return 87;
    default:
        return 31; // general failure
    }
}

bool FillAddress(const std::string& path, sockaddr_un& address, uint32_t& error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = path.empty() ? 87 : 206;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A new stream socket and the address of path for it; -1 with the error set on failure.
int NewSocketFor(const std::string& path, sockaddr_un& address, uint32_t& error) {
    if (!FillAddress(path, address, error))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        error = SocketError(errno);
    return fd;
}

int RemainingMs(const Clock::time_point* deadline) {
    if (deadline == nullptr)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

} // namespace

UnixSocket::~UnixSocket() {
    Close();
}

UnixSocket::UnixSocket(UnixSocket&& other) noexcept
    : m_fd(other.m_fd), m_lastError(other.m_lastError) {
    other.m_fd = -1;
}

UnixSocket& UnixSocket::operator=(UnixSocket&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_lastError = other.m_lastError;
        other.m_fd = -1;
    }
    return *this;
}

UnixSocket UnixSocket::Listen(const std::string& path, uint32_t& error) {
    sockaddr_un address;
    const int fd = NewSocketFor(path, address, error);
    if (fd < 0)
        return UnixSocket();
    UnixSocket result(fd);
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        error = SocketError(errno);
        return UnixSocket();
    }
    error = 0;
    return result;
}

UnixSocket UnixSocket::Connect(const std::string& path, uint32_t& error) {
    sockaddr_un address;
    const int fd = NewSocketFor(path, address, error);
    if (fd < 0)
        return UnixSocket();
    UnixSocket result(fd);
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error = SocketError(errno);
        return UnixSocket();
    }
    error = 0;
    return result;
}

bool UnixSocket::WaitFor(short events, int timeoutMs) {
    pollfd entry{m_fd, events, 0};
    for (;;) {
        int rc = ::poll(&entry, 1, timeoutMs);
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            return true; // let the following call report the error
    }
}

UnixSocket UnixSocket::Accept(int timeoutMs, uint32_t& error) {
    if (m_fd < 0) {
        error = 6; // invalid handle
        return UnixSocket();
    }
    if (!WaitFor(POLLIN, timeoutMs)) {
        error = 121;
        return UnixSocket();
    }
    int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        error = SocketError(errno);
        return UnixSocket();
    }
    error = 0;
    return UnixSocket(fd);
}

UnixSocket::Io UnixSocket::ReadExact(void* buffer, size_t size, int timeoutMs) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const Clock::time_point* limit = timeoutMs < 0 ? nullptr : &deadline;
    size_t done = 0;
    while (done < size) {
        ssize_t got = ::recv(m_fd, bytes + done, size - done, MSG_DONTWAIT);
        if (got > 0) {
            done += static_cast<size_t>(got);
            continue;
        }
        if (got == 0)
            return Io::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_lastError = SocketError(errno);
            return errno == ECONNRESET ? Io::Closed : Io::Error;
        }
        if (!WaitFor(POLLIN, RemainingMs(limit))) {
            m_lastError = 121;
            return Io::Timeout;
        }
    }
    return Io::Ok;
}

UnixSocket::Io UnixSocket::WriteExact(const void* buffer, size_t size, int timeoutMs) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const Clock::time_point* limit = timeoutMs < 0 ? nullptr : &deadline;
    size_t done = 0;
    while (done < size) {
        ssize_t put = ::send(m_fd, bytes + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (put >= 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_lastError = SocketError(errno);
            return (errno == EPIPE || errno == ECONNRESET) ? Io::Closed : Io::Error;
        }
        if (!WaitFor(POLLOUT, RemainingMs(limit))) {
            m_lastError = 121;
            return Io::Timeout;
        }
    }
    return Io::Ok;
}

bool UnixSocket::WaitReadable(int timeoutMs) {
    return m_fd >= 0 && WaitFor(POLLIN, timeoutMs);
}

std::optional<uint32_t> UnixSocket::PeerUid() const {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return static_cast<uint32_t>(credentials.uid);
}

void UnixSocket::Shutdown() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void UnixSocket::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace pontix::platform
