#pragma once

// The completion signals that remote host operations wait on: the reply event (an answer
// that ends a waiting operation, with its status and a value such as a multi id) and the
// answer event (listings). A signal set while nobody waits is kept for the next wait.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace pontix {

struct Reply {
    int m_status = 0;          // 0 success, 1 failure, or the answer's status
    std::uint32_t m_value = 0; // a multi id, or 0
    bool operator==(const Reply&) const = default;
};

class ReplySignal {
public:
    void Set(Reply reply) {
        {
            std::lock_guard lock(m_lock);
            m_reply = reply;
        }
        m_changed.notify_all();
    }
    // Forgets a reply nobody took (before a new request is sent).
    void Reset() {
        std::lock_guard lock(m_lock);
        m_reply.reset();
    }
    // Takes the reply, waiting up to `timeout`; nothing when none came.
    std::optional<Reply> Wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, timeout, [&] { return m_reply.has_value(); });
        auto reply = m_reply;
        m_reply.reset();
        return reply;
    }
    bool Pending() const {
        std::lock_guard lock(m_lock);
        return m_reply.has_value();
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<Reply> m_reply;
};

} // namespace pontix
