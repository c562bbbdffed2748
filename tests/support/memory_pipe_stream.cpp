#include "support/memory_pipe_stream.h"

#include <cstring>

namespace pontix {

PipeStream::Io MemoryPipeStream::Read(void* buffer, size_t size, int) {
    if (m_input.size() - m_position < size) {
        m_position = m_input.size();
        return Io::Closed;
    }
    if (size > 0)
        std::memcpy(buffer, m_input.data() + m_position, size);
    m_position += size;
    return Io::Ok;
}

PipeStream::Io MemoryPipeStream::Write(const void* buffer, size_t size, int) {
    m_output.append(static_cast<const char*>(buffer), size);
    return Io::Ok;
}

} // namespace pontix
