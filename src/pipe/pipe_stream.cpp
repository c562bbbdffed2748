#include "pipe/pipe_stream.h"

namespace pontix {

namespace {

PipeStream::Io FromSocket(platform::UnixSocket::Io io) {
    switch (io) {
    case platform::UnixSocket::Io::Ok:
        return PipeStream::Io::Ok;
    case platform::UnixSocket::Io::Closed:
        return PipeStream::Io::Closed;
    case platform::UnixSocket::Io::Timeout:
        return PipeStream::Io::Timeout;
    case platform::UnixSocket::Io::Error:
        break;
    }
    return PipeStream::Io::Error;
}

} // namespace

PipeStream::Io SocketPipeStream::Read(void* buffer, size_t size, int timeoutMs) {
    return FromSocket(m_socket.ReadExact(buffer, size, timeoutMs));
}

PipeStream::Io SocketPipeStream::Write(const void* buffer, size_t size, int timeoutMs) {
    return FromSocket(m_socket.WriteExact(buffer, size, timeoutMs));
}

} // namespace pontix
