#pragma once

#include <cstdint>

// GetTickCount and Sleep: milliseconds of a steady clock, wrapping at 32 bits.
namespace pontix::platform {

uint32_t TickCount();

// Milliseconds from one tick count to a later one, correct across the wrap.
constexpr uint32_t TicksBetween(uint32_t earlier, uint32_t later) {
    return later - earlier;
}

void SleepMs(uint32_t milliseconds);

} // namespace pontix::platform
