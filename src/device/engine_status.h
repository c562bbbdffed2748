#pragma once

#include <cstdint>

namespace pontix {

// The 16-bit result of every engine operation that talks to the bridge. Codes 5..29
// come from the sense table; the vendor codes (sense key 9) report link events.
namespace engine_status {
inline constexpr uint16_t kSuccess = 0;
inline constexpr uint16_t kFailure = 1;
inline constexpr uint16_t kNoDevice = 2;
inline constexpr uint16_t kCheckConditionZero = 4;
inline constexpr uint16_t kMediumNotPresent = 5;
inline constexpr uint16_t kUnsupported = 7;
inline constexpr uint16_t kLinkDown10 = 10;
inline constexpr uint16_t kLinkDown11 = 11;
inline constexpr uint16_t kStop15 = 15;
inline constexpr uint16_t kReadTimeout = 18;
inline constexpr uint16_t kRetry = 23;
inline constexpr uint16_t kDiskRequest24 = 24;
inline constexpr uint16_t kDiskRequest25 = 25;
inline constexpr uint16_t kResendLast = 26;
inline constexpr uint16_t kLastArrived = 27;
inline constexpr uint16_t kStop29 = 29;
inline constexpr uint16_t kTornFrame = 0x402;
inline constexpr uint16_t kRepeatedFrame = 0x403;
inline constexpr uint16_t kWriteRefused = 0x502;
inline constexpr uint16_t kTimeout = 0x600;
inline constexpr uint16_t kAllZeroFrame = 0x700;
inline constexpr uint16_t kLinkDown = 0xFF00;
inline constexpr uint16_t kUnknownSense = 0xFFFF;
} // namespace engine_status

} // namespace pontix
