#pragma once

#include <cstddef>
#include <cstdint>

namespace pontix {

// The bridge engine operations the link threads use, as the engine names them. Status codes
// are the engine's 16-bit codes (0 success).
class LinkEngine {
public:
    virtual ~LinkEngine() = default;

    // `out` receives 16 bytes for function 3, else 8.
    virtual std::uint16_t zev_GetState(std::uint8_t function, std::uint16_t argument,
                                       std::uint8_t* out) = 0;
    // 1 on success, 0 on failure, 2 without a device.
    virtual int zev_SetControl(std::uint8_t function, std::uint16_t value) = 0;
    virtual std::uint16_t zev_TxWrite_1(const std::uint8_t* data, std::size_t length) = 0;
    // Reads one 64 KB frame into `buffer`.
    virtual std::uint16_t zev_TxRead_1(std::uint8_t* buffer) = 0;
    virtual std::uint16_t zev_SetResendFlag() = 0;
    virtual std::uint16_t zev_RxQueueFullAck() = 0;
    // 1 on success (and `out` holds 9 bytes), else 0.
    virtual int zev_D93A(std::uint8_t* out) = 0;
    // Refreshes the port speeds: sets the out parameters when the bridge tells them, else
    // leaves them as given (a generation-0 bridge never does).
    virtual void zev_CheckSpeed(bool& localHighSpeed, bool& remoteHighSpeed) = 0;
    virtual std::uint16_t zev_DiskBlocksOut(const std::uint8_t* data, std::size_t length) = 0;
    virtual int zev_DiskBlocksIn(std::uint8_t* buffer, std::size_t length) = 0;
    // 0 ready, 2 device gone, 1 other.
    virtual int sys_TestUnitReady_1() = 0;
    // Sends `count` blocks of the virtual CD image from `first` on; a status code.
    virtual std::uint16_t ServeCdImageBlocks(std::uint32_t first, std::uint32_t count) = 0;
    // The site byte (which port of the cable this PC is on), 0xFF when unknown.
    virtual std::uint8_t SiteByte() = 0;
};

} // namespace pontix
