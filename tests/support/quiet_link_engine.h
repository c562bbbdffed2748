#pragma once

#include "link/link_engine.h"

namespace pontix::test {

// A bridge engine that answers every call at once with success and nothing to report; test
// engines override what their test is about.
class QuietLinkEngine : public LinkEngine {
public:
    std::uint16_t zev_GetState(std::uint8_t, std::uint16_t, std::uint8_t*) override { return 0; }
    int zev_SetControl(std::uint8_t, std::uint16_t) override { return 1; }
    std::uint16_t zev_TxWrite_1(const std::uint8_t*, std::size_t) override { return 0; }
    std::uint16_t zev_TxRead_1(std::uint8_t*) override { return 1; }
    std::uint16_t zev_SetResendFlag() override { return 0; }
    std::uint16_t zev_RxQueueFullAck() override { return 0; }
    int zev_D93A(std::uint8_t*) override { return 0; }
    void zev_CheckSpeed(bool&, bool&) override {}
    std::uint16_t zev_DiskBlocksOut(const std::uint8_t*, std::size_t) override { return 0; }
    int zev_DiskBlocksIn(std::uint8_t*, std::size_t) override { return 0; }
    int sys_TestUnitReady_1() override { return 0; }
    std::uint16_t ServeCdImageBlocks(std::uint32_t, std::uint32_t) override { return 0; }
    std::uint8_t SiteByte() override { return 0xFF; }
};

} // namespace pontix::test
