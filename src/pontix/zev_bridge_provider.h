#pragma once

#include "app/registry_access.h"
#include "app/trace.h"
#include "device/bridge_access.h"
#include "device/engine_shared.h"
#include "link/bridge_provider.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pontix {

// Takes `CZevEng` engines into service for the link. The drive scan and the drive mask
// come from outside (the device discovery and the drive table). A bridge without flash
// gets its virtual CD-ROM: the image from the program folder (see device/virtual_cd.h)
// and the USB string text "6611_No_Flash_<letter>" from HKLM "SOFTWARE\Kestrune".
class ZevBridgeProvider : public BridgeProvider {
public:
    using Scan = std::function<std::vector<char>()>;
    using Mask = std::function<std::uint32_t()>;

    ZevBridgeProvider(Trace& trace, BridgeAccess& access, EngineShared& shared,
                      RegistryAccess& registry, std::string programFolder, Scan scan, Mask mask)
        : m_trace(trace), m_access(access), m_shared(shared), m_registry(registry),
          m_programFolder(std::move(programFolder)), m_scan(std::move(scan)),
          m_mask(std::move(mask)) {}

    std::vector<char> ScanBridges() override { return m_scan ? m_scan() : std::vector<char>{}; }
    std::uint32_t LogicalDriveMask() override { return m_mask ? m_mask() : 0; }
    std::unique_ptr<LinkEngine> TakeIntoService(char letter, bool& localHighSpeed) override;

private:
    Trace& m_trace;
    BridgeAccess& m_access;
    EngineShared& m_shared;
    RegistryAccess& m_registry;
    std::string m_programFolder;
    Scan m_scan;
    Mask m_mask;
};

} // namespace pontix
