#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace pontix {

// The link hold time a plug-in module asks for with "TimeOutInSecond": the one rule that
// limits it, and the value waiting for the transmit-line thread, which sends it to the
// bridge as the link time-out.
class LinkHoldTime {
public:
    static constexpr int kMaxSeconds = 320;
    static constexpr int kZeroMeansSeconds = 5;
    // The bridge counts its link time-out in steps of 5 ms.
    static constexpr int kBridgeUnitsPerSecond = 200;

    // The seconds a value asks for: above 320, and negative (an unsigned reading takes it
    // for a huge number), give 320; 0 gives 5.
    static int Limit(long long seconds);
    // The same for a decimal text, read as atoi does (empty or non-numeric: 0).
    static int SecondsFromText(std::string_view text);
    // The bridge's link time-out value for a hold time.
    static std::uint16_t BridgeTimeOut(int seconds);

    // Stores the limited value and marks it pending.
    void Store(int seconds);
    // The pending value, once; false when none is pending.
    bool TakePending(int& seconds);

private:
    static constexpr int kNone = -1;
    std::atomic<int> m_pending{kNone};
};

} // namespace pontix
