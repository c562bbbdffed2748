#pragma once

#include <chrono>
#include <cstdint>

namespace pontix {

// A 32-bit millisecond tick count; differences are taken modulo 2^32 so wrap-around is
// harmless for intervals below 49 days.
inline std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

inline std::uint32_t TicksSince(std::uint32_t start) {
    return TickCount() - start;
}

} // namespace pontix
