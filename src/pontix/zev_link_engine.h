#pragma once

#include "device/virtual_cd.h"
#include "device/zev_eng.h"
#include "link/link_engine.h"

#include <memory>

namespace pontix {

// The link's view of a bridge engine in service.
class ZevLinkEngine : public LinkEngine {
public:
    explicit ZevLinkEngine(std::unique_ptr<CZevEng> engine) : m_engine(std::move(engine)) {}

    CZevEng& Engine() { return *m_engine; }

    std::uint16_t zev_GetState(std::uint8_t function, std::uint16_t argument,
                               std::uint8_t* out) override {
        return m_engine->zev_GetState(function, argument, out);
    }
    int zev_SetControl(std::uint8_t function, std::uint16_t value) override {
        return m_engine->zev_SetControl(function, value);
    }
    std::uint16_t zev_TxWrite_1(const std::uint8_t* data, std::size_t length) override {
        return m_engine->zev_TxWrite_1(data, static_cast<std::uint32_t>(length));
    }
    std::uint16_t zev_TxRead_1(std::uint8_t* buffer) override {
        return m_engine->zev_TxRead_1(buffer);
    }
    std::uint16_t zev_SetResendFlag() override { return m_engine->zev_SetResendFlag(); }
    std::uint16_t zev_RxQueueFullAck() override { return m_engine->zev_RxQueueFullAck(); }
    int zev_D93A(std::uint8_t* out) override { return m_engine->zev_D93A(out); }
    void zev_CheckSpeed(bool& localHighSpeed, bool& remoteHighSpeed) override {
        m_engine->zev_CheckSpeed(localHighSpeed, remoteHighSpeed);
    }
    std::uint16_t zev_DiskBlocksOut(const std::uint8_t* data, std::size_t length) override {
        return m_engine->zev_DiskBlocksOut(data, static_cast<std::uint32_t>(length));
    }
    int zev_DiskBlocksIn(std::uint8_t* buffer, std::size_t length) override {
        return m_engine->zev_DiskBlocksIn(buffer, static_cast<std::uint32_t>(length));
    }
    int sys_TestUnitReady_1() override { return m_engine->sys_TestUnitReady_1(); }
    std::uint16_t ServeCdImageBlocks(std::uint32_t first, std::uint32_t count) override {
        return UploadCdImage(*m_engine, first, count);
    }
    // The firmware generations in use report no site this program can rely on.
    std::uint8_t SiteByte() override { return 0xFF; }

private:
    std::unique_ptr<CZevEng> m_engine;
};

} // namespace pontix
