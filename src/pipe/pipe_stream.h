#pragma once

#include "platform/unix_socket.h"

#include <cstddef>
#include <string>

namespace pontix {

// One end of a pipe connection as a byte stream with time-outs (milliseconds, negative:
// without bound). The framing reads and writes through it, so it can run over a socket or,
// in tests and the fuzzer, over memory.
class PipeStream {
public:
    enum class Io { Ok, Closed, Timeout, Error };

    virtual ~PipeStream() = default;
    virtual Io Read(void* buffer, size_t size, int timeoutMs) = 0;
    virtual Io Write(const void* buffer, size_t size, int timeoutMs) = 0;
};

class SocketPipeStream : public PipeStream {
public:
    explicit SocketPipeStream(platform::UnixSocket& socket) : m_socket(socket) {}
    Io Read(void* buffer, size_t size, int timeoutMs) override;
    Io Write(const void* buffer, size_t size, int timeoutMs) override;

private:
    platform::UnixSocket& m_socket;
};

} // namespace pontix
