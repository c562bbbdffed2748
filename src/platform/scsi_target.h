#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pontix::platform {

// Which way the data phase of a SCSI command moves.
enum class ScsiDirection : uint8_t { None = 0, In = 1, Out = 2 };

// What one SCSI command produced. A command the device never answered keeps status
// 0xFF, a value real devices never return, so "untouched" stays detectable.
struct ScsiResult {
    uint32_t transportError = 0; // Win32 code of the transport call, 0 when it succeeded
    uint8_t status = 0xFF;       // SCSI status byte
    std::array<uint8_t, 24> sense{};
    uint32_t transferred = 0; // bytes actually moved in the data phase
};

// One SCSI device reached through some transport (SG_IO, the simulator socket, a test
// script). Execute is safe to call from several threads; calls are serialised inside.
class ScsiTarget {
public:
    virtual ~ScsiTarget() = default;
    ScsiTarget() = default;
    ScsiTarget(const ScsiTarget&) = delete;
    ScsiTarget& operator=(const ScsiTarget&) = delete;

    // Sends cdb (6..16 bytes) with a data phase of `length` bytes in `buffer` (which may
    // be null when length is 0). timeoutSeconds bounds the whole command.
    virtual ScsiResult Execute(std::span<const uint8_t> cdb, ScsiDirection direction,
                               uint8_t* buffer, uint32_t length, uint32_t timeoutSeconds) = 0;
};

// Win32 codes the SCSI back ends report as transport errors.
inline constexpr uint32_t kScsiErrorDeviceGone = 55;  // ERROR_DEV_NOT_EXIST
inline constexpr uint32_t kScsiErrorBusy = 170;       // ERROR_BUSY
inline constexpr uint32_t kScsiErrorTimeout = 121;    // ERROR_SEM_TIMEOUT
inline constexpr uint32_t kScsiErrorInvalid = 87;     // ERROR_INVALID_PARAMETER
inline constexpr uint32_t kScsiErrorGeneral = 31;     // ERROR_GEN_FAILURE
inline constexpr uint32_t kScsiErrorAccessDenied = 5; // ERROR_ACCESS_DENIED
inline constexpr uint32_t kScsiErrorNotFound = 2;     // ERROR_FILE_NOT_FOUND

} // namespace pontix::platform
