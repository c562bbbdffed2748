#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pontix {

// A buffer for one reassembled message.
struct MessageBuffer {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// Buffers for reassembled messages, reused while data flows. Every buffer handed out has the
// size of the largest message asked for so far, so a pooled buffer fits any later message
// unless a larger one comes along.
class CRxBufferPool {
public:
    // A buffer of at least `size` bytes.
    MessageBuffer Get(std::size_t size);
    void Return(MessageBuffer buffer);
    // Keeps at most `keep` buffers (the receive side is idle).
    void Trim(std::size_t keep = 1);

    std::size_t PooledCount() const;

private:
    mutable std::mutex m_lock;
    std::vector<MessageBuffer> m_pool;
    std::size_t m_largest = 0;
};

} // namespace pontix
