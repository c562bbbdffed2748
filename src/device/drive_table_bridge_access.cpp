#include "device/drive_table_bridge_access.h"

#include "platform/block_file_simulator.h"
#include "platform/scsi_block_devices.h"
#include "platform/scsi_simulator_target.h"
#include "platform/sg_io_scsi_target.h"
#include "platform/volume_info.h"

namespace pontix {

using platform::DriveTargetKind;

namespace {
constexpr uint32_t kErrorNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
} // namespace

DriveTableBridgeAccess::DriveTableBridgeAccess(platform::DriveTable& drives, Transport transport,
                                               std::string sysBlock)
    : m_drives(drives), m_transport(transport), m_sysBlock(std::move(sysBlock)) {}

std::unique_ptr<platform::ScsiTarget> DriveTableBridgeAccess::OpenRaw(char letter,
                                                                      uint32_t& error) {
    auto drive = m_drives.Find(letter);
    if (!drive) {
        error = kErrorNotFound;
        return nullptr;
    }
    switch (drive->entry.kind) {
    case DriveTargetKind::SimulatorSocket:
        return platform::SimulatorScsiTarget::Open(drive->entry.target, error);
    case DriveTargetKind::DeviceNode:
        return platform::SgIoScsiTarget::Open(drive->entry.target, error);
    case DriveTargetKind::Folder:
        break;
    }
    auto disk = platform::ScsiDiskOfNode(drive->mount.source, m_sysBlock);
    if (!drive->present || !disk) {
        error = kErrorNotFound;
        return nullptr;
    }
    return platform::SgIoScsiTarget::Open(disk->node, error);
}

std::unique_ptr<platform::BlockFile> DriveTableBridgeAccess::CreateMailbox(char letter,
                                                                           uint32_t& error) {
    auto entry = m_drives.Entry(letter);
    if (!entry) {
        error = kErrorPathNotFound;
        return nullptr;
    }
    switch (entry->kind) {
    case DriveTargetKind::SimulatorSocket:
        return platform::OpenSimulatorBlockFile(entry->target, error);
    case DriveTargetKind::DeviceNode:
        error = kErrorPathNotFound; // no file system to hold the mailbox
        return nullptr;
    case DriveTargetKind::Folder:
        break;
    }
    std::string path = entry->target;
    if (path.empty() || path.back() != '/')
        path += '/';
    return platform::CreateBlockFile(path + "Open.bin", error);
}

uint64_t DriveTableBridgeAccess::CapacityKb(char letter) {
    auto drive = m_drives.Find(letter);
    if (!drive || !drive->present)
        return 0;
    if (drive->entry.capacity != 0)
        return drive->entry.capacity / 1024;
    switch (drive->entry.kind) {
    case DriveTargetKind::SimulatorSocket: {
        // The size the simulated bridge reports for its disk unit.
        uint32_t error = 0;
        auto target = platform::SimulatorScsiTarget::Open(drive->entry.target, error);
        if (!target)
            return 0;
        const uint8_t readCapacity[10] = {0x25};
        uint8_t answer[8] = {};
        auto result = target->Execute(readCapacity, platform::ScsiDirection::In, answer, 8, 5);
        if (result.transportError != 0 || result.status != 0 || result.transferred < 8)
            return 0;
        const uint64_t blocks = uint64_t(answer[0]) << 24 | uint64_t(answer[1]) << 16 |
                                uint64_t(answer[2]) << 8 | answer[3];
        const uint64_t blockSize = uint64_t(answer[4]) << 24 | uint64_t(answer[5]) << 16 |
                                   uint64_t(answer[6]) << 8 | answer[7];
        return blocks * blockSize / 1024;
    }
    case DriveTargetKind::DeviceNode: {
        auto disk = platform::ScsiDiskOfNode(drive->entry.target, m_sysBlock);
        return disk ? disk->sizeBytes / 1024 : 0;
    }
    case DriveTargetKind::Folder: {
        auto space = platform::FreeSpaceOf(drive->entry.target);
        return space ? space->total / 1024 : 0;
    }
    }
    return 0;
}

bool DriveTableBridgeAccess::IsCdRom(char letter) {
    return m_drives.TypeOf(letter) == platform::DriveType::CdRom;
}

} // namespace pontix
