#include "pipe/credential_gate.h"

namespace pontix {

CredentialGate::CredentialGate(Trace& trace, Wait wait) : m_trace(trace), m_wait(std::move(wait)) {}

std::uint32_t CredentialGate::DelayAfter(int failures) {
    if (failures <= 0)
        return 0;
    std::uint32_t delay = kFirstDelayMs;
    for (int i = 1; i < failures && delay < kLongestDelayMs; ++i)
        delay *= 2;
    return delay < kLongestDelayMs ? delay : kLongestDelayMs;
}

int CredentialGate::Pending() const {
    std::lock_guard lock(m_pendingLock);
    return m_pending;
}

bool CredentialGate::Check(const std::function<bool()>& check) {
    {
        std::lock_guard lock(m_pendingLock);
        if (m_pending >= kMostPending) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "Logon check refused: %d checks are waiting already", m_pending);
            return false;
        }
        ++m_pending;
    }
    bool passed = false;
    {
        std::lock_guard turn(m_turn);
        const std::uint32_t delay = DelayAfter(m_failures);
        if (delay != 0) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "Logon check waits %u ms after %d failed checks", delay, m_failures);
            m_wait(delay);
        }
        passed = check();
        m_failures = passed ? 0 : m_failures + 1;
    }
    std::lock_guard lock(m_pendingLock);
    --m_pending;
    return passed;
}

} // namespace pontix
