#pragma once

// How often a module thread polls its module: every 5 ms while the module is busy, backing
// off to 10, 50 and 500 ms as idle polls add up.

#include <cstdint>

namespace pontix {

class PollBackoff {
public:
    static constexpr std::uint32_t kBusyMs = 5;

    // A poll round ended; busy when the module produced a text or had more input waiting.
    void Record(bool busy) {
        if (busy) {
            m_idle = 0;
            m_intervalMs = kBusyMs;
            return;
        }
        if (m_idle < 100)
            ++m_idle;
        m_intervalMs = m_idle <= 9 ? 10 : m_idle <= 99 ? 50 : 500;
    }
    std::uint32_t IntervalMs() const { return m_intervalMs; }
    std::uint32_t IdleCount() const { return m_idle; }

private:
    std::uint32_t m_idle = 0;
    std::uint32_t m_intervalMs = 0; // the first poll is due at once
};

} // namespace pontix
