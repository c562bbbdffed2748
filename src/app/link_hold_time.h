#pragma once

#include <atomic>
#include <string_view>

namespace pontix {

// The link hold time a plug-in module asks for with "TimeOutInSecond". A module's message
// stores it; the transmit-line thread takes it when it is pending.
class LinkHoldTime {
public:
    static constexpr int kMaxSeconds = 320;
    static constexpr int kZeroMeansSeconds = 5;

    // The seconds a decimal text asks for: above 320 gives 320; 0 (also an empty or
    // non-numeric text) and negative values give 5.
    static int SecondsFromText(std::string_view text);

    // Stores the clamped value and marks it pending.
    void Store(std::string_view text);
    // The pending value, once; false when none is pending.
    bool TakePending(int& seconds);

private:
    std::atomic<int> m_pending{kNone};
    static constexpr int kNone = -1;
};

} // namespace pontix
