#include "link/rx_buffer_pool.h"

#include <algorithm>
#include <utility>

namespace pontix {

MessageBuffer CRxBufferPool::Get(std::size_t size) {
    MessageBuffer buffer;
    std::size_t wanted = 0;
    {
        std::lock_guard lock(m_lock);
        m_largest = std::max(m_largest, size);
        wanted = m_largest;
        if (!m_pool.empty()) {
            buffer = std::move(m_pool.back());
            m_pool.pop_back();
        }
    }
    if (buffer.size < wanted) {
        buffer.data.reset(new std::uint8_t[wanted]);
        buffer.size = wanted;
    }
    return buffer;
}

void CRxBufferPool::Return(MessageBuffer buffer) {
    if (!buffer.data)
        return;
    std::lock_guard lock(m_lock);
    if (buffer.size >= m_largest)
        m_pool.push_back(std::move(buffer));
}

void CRxBufferPool::Trim(std::size_t keep) {
    std::vector<MessageBuffer> dropped;
    std::lock_guard lock(m_lock);
    if (keep == 0)
        m_largest = 0; // the next message sets the size again
    while (m_pool.size() > keep) {
        dropped.push_back(std::move(m_pool.back()));
        m_pool.pop_back();
    }
}

std::size_t CRxBufferPool::PooledCount() const {
    std::lock_guard lock(m_lock);
    return m_pool.size();
}

} // namespace pontix
