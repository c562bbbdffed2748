#pragma once

#include "pipe/pipe_stream.h"

#include <cstddef>
#include <string>

namespace pontix {

// Reads come from a fixed input (Closed past its end); writes are collected.
class MemoryPipeStream : public PipeStream {
public:
    explicit MemoryPipeStream(std::string input = {}) : m_input(std::move(input)) {}
    Io Read(void* buffer, size_t size, int timeoutMs) override;
    Io Write(const void* buffer, size_t size, int timeoutMs) override;

    const std::string& Output() const { return m_output; }

private:
    std::string m_input;
    size_t m_position = 0;
    std::string m_output;
};

} // namespace pontix
