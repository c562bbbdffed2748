#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pontix::platform {

// A stream Unix socket: a listener bound to a path, or one end of a connection.
// Errors come back as Win32 codes. Every blocking call takes a time-out in milliseconds
// (negative waits without bound). Shutdown may be called from another thread to wake a
// thread blocked in Accept or a read; Close only when no other thread uses the socket.
class UnixSocket {
public:
    enum class Io { Ok, Closed, Timeout, Error };

    UnixSocket() = default;
    ~UnixSocket();
    UnixSocket(UnixSocket&& other) noexcept;
    UnixSocket& operator=(UnixSocket&& other) noexcept;
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;

    // Binds and listens on path (a stale socket file there is replaced; the socket gets
    // mode 0600). Invalid socket and error set on failure.
    static UnixSocket Listen(const std::string& path, uint32_t& error);
    static UnixSocket Connect(const std::string& path, uint32_t& error);

    // Waits for one connection; an invalid socket on time-out (error 121), shutdown or
    // failure.
    UnixSocket Accept(int timeoutMs, uint32_t& error);

    // Moves exactly size bytes. Closed means the peer closed before all arrived.
    Io ReadExact(void* buffer, size_t size, int timeoutMs);
    Io WriteExact(const void* buffer, size_t size, int timeoutMs);

    // True when a read would not block (data, end of stream or an error) within timeoutMs.
    bool WaitReadable(int timeoutMs);

    // The effective user id of the connected peer (SO_PEERCRED).
    std::optional<uint32_t> PeerUid() const;

    void Shutdown();
    void Close();
    bool Valid() const { return m_fd >= 0; }
    // The error of the last failed Read/WriteExact (Win32 code).
    uint32_t LastError() const { return m_lastError; }

private:
    explicit UnixSocket(int fd) : m_fd(fd) {}
    bool WaitFor(short events, int timeoutMs);

    int m_fd = -1;
    uint32_t m_lastError = 0;
};

} // namespace pontix::platform
