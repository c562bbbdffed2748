#include "pontix/zev_bridge_provider.h"

#include "device/virtual_cd.h"
#include "device/zev_eng.h"
#include "pontix/zev_link_engine.h"

namespace pontix {

std::unique_ptr<LinkEngine> ZevBridgeProvider::TakeIntoService(char letter, bool& localHighSpeed) {
    auto engine = std::make_unique<CZevEng>(m_trace, m_access, m_shared);
    // Open, make sure it is the bridge, and announce this PC's presence.
    bool ok = engine->OpenDevice(letter) == 1 && engine->zev_Is6511() == 1 &&
              engine->zev_SetControl(5, 127) == 1;
    if (ok && engine->Generation() == 0) {
        std::uint8_t answer[8] = {};
        if (engine->zev_GetState(2, 0, answer) == 0 && answer[0] == 0x20)
            localHighSpeed = true;
    }
    if (!ok)
        return nullptr;
    // Reopen: a handle that is still good is kept, since closing it would take the bridge
    // port, and with it this PC's presence, away.
    if (engine->OpenDevice(letter) != 1)
        return nullptr;
    engine->zev_SetControl(4, 1600);
    const std::string usbString = m_registry
                                      .ReadText(RegistryHive::LocalMachine, "SOFTWARE\\Kestrune",
                                                std::string("6611_No_Flash_") + letter)
                                      .value_or(std::string());
    if (SetUpVirtualCd(*engine, CdImagePath(m_programFolder), usbString))
        PX_TRACE(m_trace, TraceChannel::General, "Check6511_xp2k(): virtual CD-ROM set up (%s)",
                 engine->CdImagePath().c_str());
    engine->SetAnnounceOnClose(true);
    return std::make_unique<ZevLinkEngine>(std::move(engine));
}

} // namespace pontix
