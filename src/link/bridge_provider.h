#pragma once

#include "link/link_engine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pontix {

// How the link finds bridges and takes an engine into service.
class BridgeProvider {
public:
    virtual ~BridgeProvider() = default;

    // Scans the drives; the letters of the bridges found, first first.
    virtual std::vector<char> ScanBridges() = 0;
    // The logical drive mask (bit 0 = A:).
    virtual std::uint32_t LogicalDriveMask() = 0;

    // Opens an engine for the letter and takes it into service: open, identify as the
    // bridge, announce this PC's presence (control 5 = 127), reopen, link time-out (control
    // 4 = 1600), the virtual CD-ROM when the bridge has no flash, announce-on-close. Null
    // on failure. `localHighSpeed` is set for a generation-0 bridge on a high-speed port.
    virtual std::unique_ptr<LinkEngine> TakeIntoService(char letter, bool& localHighSpeed) = 0;
};

} // namespace pontix
