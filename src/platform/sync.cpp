#include "platform/sync.h"

#include <chrono>

namespace pontix::platform {

void Event::Set() {
    {
        std::lock_guard lock(m_lock);
        m_signalled = true;
    }
    if (m_manual)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void Event::ResetEvent() {
    std::lock_guard lock(m_lock);
    m_signalled = false;
}

WaitResult Event::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(m_lock);
    const auto ready = [this] { return m_signalled; };
    if (timeoutMs == kWaitForever) {
        m_changed.wait(lock, ready);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return WaitResult::Timeout;
    }
    if (!m_manual)
        m_signalled = false;
    return WaitResult::Signalled;
}

bool Event::IsSignalled() const {
    std::lock_guard lock(m_lock);
    return m_signalled;
}

} // namespace pontix::platform
