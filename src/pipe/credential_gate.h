#pragma once

// The other PC may ask whether a user's password is right. Those checks run one at a time,
// and after failed ones each further check first waits a delay that doubles with every
// failure (up to a limit) until a check passes, so that the other PC cannot guess
// passwords in parallel or quickly. Checks beyond a few waiting ones are refused at once.

#include "app/trace.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace pontix {

class CredentialGate {
public:
    using Wait = std::function<void(std::uint32_t ms)>;

    static constexpr std::uint32_t kFirstDelayMs = 1000;
    static constexpr std::uint32_t kLongestDelayMs = 8000;
    // Checks running or waiting their turn; one more is refused without being checked.
    static constexpr int kMostPending = 4;

    // wait pauses the calling thread for the delay.
    CredentialGate(Trace& trace, Wait wait);

    // Runs the check in its turn, after the delay that the failures so far call for; its
    // result, or false when it was refused without running.
    bool Check(const std::function<bool()>& check);

    // The delay before a check after that many failures in a row.
    static std::uint32_t DelayAfter(int failures);
    int Pending() const;

private:
    Trace& m_trace;
    Wait m_wait;
    mutable std::mutex m_pendingLock;
    int m_pending = 0;
    std::mutex m_turn; // held by the check in its turn, through its delay
    int m_failures = 0;
};

} // namespace pontix
