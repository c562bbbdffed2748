#pragma once

#include "device/bridge_access.h"
#include "platform/drive_table.h"

#include <string>

namespace pontix {

// Reaches bridge drives through the drive table: a "sim:" entry is a simulator port
// (pass-through over its socket, the mailbox too), a "dev:" entry a device node driven
// with SG_IO, and a folder entry the volume of a mounted bridge: SG_IO on the SCSI disk
// that holds it, or the mailbox file "Open.bin" in the folder.
class DriveTableBridgeAccess : public BridgeAccess {
public:
    DriveTableBridgeAccess(platform::DriveTable& drives,
                           Transport transport = Transport::PassThroughElseUserMode,
                           std::string sysBlock = "/sys/block");

    Transport ChooseTransport() override { return m_transport; }
    std::unique_ptr<platform::ScsiTarget> OpenRaw(char letter, uint32_t& error) override;
    std::unique_ptr<platform::BlockFile> CreateMailbox(char letter, uint32_t& error) override;
    uint64_t CapacityKb(char letter) override;
    bool IsCdRom(char letter) override;

private:
    platform::DriveTable& m_drives;
    Transport m_transport;
    std::string m_sysBlock;
};

} // namespace pontix
