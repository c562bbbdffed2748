#include "device/bridge_drive_list.h"

#include "device/engine_status.h"
#include "device/zev_eng.h"
#include "platform/scsi_block_devices.h"

#include <algorithm>

namespace pontix {

using platform::DriveType;
using platform::ScsiDirection;

namespace {
uint32_t Be32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}
} // namespace

bool ReadBridgeLunTable(CZevEng& engine, uint32_t& cdLunSize, uint32_t& diskLunSize) {
    uint8_t kind[19] = {};
    if (engine.DoCmd(CZevEng::VendorCdb(0xF0, 0x00, 0x00), ScsiDirection::In, kind, 19) != 0)
        return false;
    if (kind[17] == 2)
        return false;
    uint8_t table[1024] = {};
    if (kind[17] == 0) {
        for (uint32_t block = 32; block <= 33; ++block) {
            auto cdb = CZevEng::VendorCdb(0xE1, 0x03);
            cdb[2] = static_cast<uint8_t>(block >> 24);
            cdb[3] = static_cast<uint8_t>(block >> 16);
            cdb[4] = static_cast<uint8_t>(block >> 8);
            cdb[5] = static_cast<uint8_t>(block);
            cdb[6] = 0;
            cdb[7] = 0;
            cdb[8] = 1;
            if (engine.DoCmd(cdb, ScsiDirection::In, table + (block - 32) * 512, 512) != 0)
                return false;
        }
    } else if (engine.DoCmd(CZevEng::VendorCdb(0xE0, 0x11), ScsiDirection::In, table, 512) != 0) {
        return false;
    }
    cdLunSize = diskLunSize = 0;
    for (int i = 0; i < 8; ++i) {
        const uint8_t* entry = table + 271 + i * 13;
        const uint32_t size = Be32(entry + 5);
        if (entry[0] == 1 || entry[0] == 2)
            cdLunSize = size / 4;
        else if (entry[0] == 4)
            diskLunSize = size;
    }
    return true;
}

uint16_t ReadCapacityValue(CZevEng& engine, uint32_t& value) {
    const uint8_t cdb[10] = {0x25};
    uint8_t answer[8] = {};
    const uint16_t code = engine.DoCmd(cdb, ScsiDirection::In, answer, 8);
    value = code == 0 ? Be32(answer) : 0;
    return code;
}

BridgeDriveList::BridgeDriveList(Trace& trace, platform::DriveTable& drives, BridgeAccess& access,
                                 EngineShared& shared, std::optional<char> commandLineLetter,
                                 std::string sysBlock)
    : m_trace(trace), m_drives(drives), m_access(access), m_shared(shared),
      m_commandLineLetter(commandLineLetter), m_sysBlock(std::move(sysBlock)) {}

bool BridgeDriveList::IsBridgeType(DriveType type) {
    return type == DriveType::Removable || type == DriveType::CdRom;
}

bool BridgeDriveList::IsBridgeDrive(char letter) {
    CZevEng engine(m_trace, m_access, m_shared);
    if (engine.OpenDevice(letter) != 1 || engine.zev_Is6511() != 1)
        return false;
    std::lock_guard lock(m_lock);
    if (m_bridgeLetters.find(letter) == std::string::npos)
        m_bridgeLetters.push_back(letter);
    return true;
}

bool BridgeDriveList::ReadLunTable(char letter, LunSizes& sizes) {
    CZevEng engine(m_trace, m_access, m_shared);
    if (engine.OpenDevice(letter) != 1)
        return false;
    sizes.letter = letter;
    return ReadBridgeLunTable(engine, sizes.cdLunSize, sizes.diskLunSize);
}

int BridgeDriveList::ScanDrives(int& found, int& removed) {
    found = removed = 0;
    if (m_commandLineLetter && IsBridgeDrive(*m_commandLineLetter)) {
        // The named bridge needs no scan, but it is offered like a scanned one.
        found = 1;
        std::lock_guard lock(m_lock);
        m_offeredLetters = m_bridgeLetters;
        return 0;
    }
    const uint32_t mask = DriveMask();
    uint32_t oldMask;
    {
        std::lock_guard lock(m_lock);
        oldMask = m_mask;
    }
    if (mask == oldMask)
        return 0;

    bool lunTableRead = false;
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t flag = 1u << bit;
        if ((mask & flag) == (oldMask & flag) || bit >= 26)
            continue;
        const char letter = static_cast<char>('A' + bit);
        if ((oldMask & flag) != 0) {
            std::lock_guard lock(m_lock);
            m_bridgeLetters.erase(
                std::remove(m_bridgeLetters.begin(), m_bridgeLetters.end(), letter),
                m_bridgeLetters.end());
            std::erase_if(m_lunSizes, [letter](const LunSizes& s) { return s.letter == letter; });
            ++removed;
            continue;
        }
        if (letter == 'A' || letter == 'B' || !IsBridgeType(m_drives.TypeOf(letter)))
            continue;
        const uint64_t capacityKb = m_access.CapacityKb(letter);
        // A bridge unit is small: larger removable drives are never probed.
        if (capacityKb <= kMinBridgeKb || capacityKb >= kMaxBridgeKb || !IsBridgeDrive(letter))
            continue;
        ++found;
        LunSizes sizes;
        if (ReadLunTable(letter, sizes)) {
            lunTableRead = true;
            if (sizes.cdLunSize + sizes.diskLunSize != 0) {
                std::lock_guard lock(m_lock);
                m_lunSizes.push_back(sizes);
            }
        }
    }

    if (lunTableRead) {
        // The bridge's further units show as drives whose capacity is a recorded LUN size.
        for (int bit = 2; bit < 26; ++bit) {
            const char letter = static_cast<char>('A' + bit);
            if ((mask & (1u << bit)) == 0 || !IsBridgeType(m_drives.TypeOf(letter)))
                continue;
            {
                std::lock_guard lock(m_lock);
                if (m_bridgeLetters.find(letter) != std::string::npos)
                    continue;
            }
            uint32_t value = 0;
            {
                CZevEng engine(m_trace, m_access, m_shared);
                if (engine.OpenDevice(letter) != 1 || ReadCapacityValue(engine, value) != 0 ||
                    value == 0)
                    continue;
            }
            bool recorded = false;
            {
                std::lock_guard lock(m_lock);
                for (const LunSizes& sizes : m_lunSizes)
                    recorded = recorded || value == sizes.cdLunSize || value == sizes.diskLunSize;
            }
            if (recorded && IsBridgeDrive(letter))
                ++found;
        }
    }

    std::lock_guard lock(m_lock);
    m_mask = mask;
    m_offeredLetters = m_bridgeLetters;
    return 1;
}

std::string BridgeDriveList::FirstBridgeLetter() const {
    std::lock_guard lock(m_lock);
    return m_offeredLetters;
}

std::vector<BridgeDriveList::LunSizes> BridgeDriveList::LunTable() const {
    std::lock_guard lock(m_lock);
    return m_lunSizes;
}

uint32_t BridgeDriveList::DriveMask() {
    MapUnlistedBridgeDisks();
    return m_drives.LogicalDrives();
}

int BridgeDriveList::MapUnlistedBridgeDisks() {
    std::lock_guard mapping(m_mapLock);
    const std::string& sysBlock = m_sysBlock;
    int added = 0;
    const auto drives = m_drives.Drives();
    for (const auto& disk : platform::ListScsiBlockDevices(sysBlock)) {
        const uint64_t kb = disk.sizeBytes / 1024;
        if (!disk.removable || kb <= kMinBridgeKb || kb >= kMaxBridgeKb)
            continue;
        bool reached = false;
        for (const auto& drive : drives) {
            auto holder = platform::ScsiDiskOfNode(
                drive.entry.kind == platform::DriveTargetKind::DeviceNode ? drive.entry.target
                                                                          : drive.mount.source,
                sysBlock);
            reached = reached || (holder && holder->name == disk.name);
        }
        if (reached)
            continue;
        for (char letter = 'D'; letter <= 'Z'; ++letter) {
            if (m_drives.Entry(letter))
                continue;
            platform::DriveEntry entry;
            entry.letter = letter;
            entry.kind = platform::DriveTargetKind::DeviceNode;
            entry.target = disk.node;
            entry.type = DriveType::Removable;
            entry.capacity = disk.sizeBytes;
            m_drives.AddDrive(entry);
            ++added;
            break;
        }
    }
    return added;
}

} // namespace pontix
