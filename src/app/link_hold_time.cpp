#include "app/link_hold_time.h"

#include <cctype>

namespace pontix {

int LinkHoldTime::Limit(long long seconds) {
    if (seconds == 0)
        return kZeroMeansSeconds;
    if (seconds < 0 || seconds > kMaxSeconds)
        return kMaxSeconds;
    return static_cast<int>(seconds);
}

int LinkHoldTime::SecondsFromText(std::string_view text) {
    // atoi's reading: leading blanks, a sign, then digits up to the first other character.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= kMaxSeconds)
        value = value * 10 + (text[at++] - '0');
    return Limit(negative ? -value : value);
}

std::uint16_t LinkHoldTime::BridgeTimeOut(int seconds) {
    return static_cast<std::uint16_t>(Limit(seconds) * kBridgeUnitsPerSecond);
}

void LinkHoldTime::Store(int seconds) {
    m_pending.store(Limit(seconds), std::memory_order_release);
}

bool LinkHoldTime::TakePending(int& seconds) {
    const int value = m_pending.exchange(kNone, std::memory_order_acq_rel);
    if (value == kNone)
        return false;
    seconds = value;
    return true;
}

} // namespace pontix
