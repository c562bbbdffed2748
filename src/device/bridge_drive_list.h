#pragma once

#include "app/trace.h"
#include "device/bridge_access.h"
#include "device/engine_shared.h"
#include "platform/drive_table.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

class CZevEng;

// The bridge drives among the drive letters, kept current as drives come and go.
class BridgeDriveList {
public:
    struct LunSizes {
        char letter = 0;
        uint32_t cdLunSize = 0;
        uint32_t diskLunSize = 0;
    };

    // commandLineLetter: the bridge letter the command line named, if any. sysBlock: where
    // the kernel lists its block devices.
    BridgeDriveList(Trace& trace, platform::DriveTable& drives, BridgeAccess& access,
                    EngineShared& shared, std::optional<char> commandLineLetter = std::nullopt,
                    std::string sysBlock = "/sys/block");

    // Rescans when the drive mask changed; returns 1 then, else 0. found counts bridge
    // drives recognised by this scan, removed the drives that disappeared.
    int ScanDrives(int& found, int& removed);

    // The logical drive mask, once every unmounted bridge disk has a letter (a bridge that
    // is plugged in but not mounted changes the mask like a mounted one).
    uint32_t DriveMask();

    // Probes a letter with a temporary engine; a bridge drive joins the list.
    bool IsBridgeDrive(char letter);

    // The bridge letters, the first one first; empty when there is none.
    std::string FirstBridgeLetter() const;

    std::vector<LunSizes> LunTable() const;

    // Removable SCSI disks of bridge size found in sysfs that no drive letter reaches yet
    // get one (a "dev:" drive on the first free letter from D:); returns how many.
    int MapUnlistedBridgeDisks();

    // Capacity window of a bridge drive, in KB (both bounds excluded).
    static constexpr uint64_t kMinBridgeKb = 128;
    static constexpr uint64_t kMaxBridgeKb = 16384;

private:
    bool ReadLunTable(char letter, LunSizes& sizes);
    static bool IsBridgeType(platform::DriveType type);

    Trace& m_trace;
    platform::DriveTable& m_drives;
    BridgeAccess& m_access;
    EngineShared& m_shared;
    std::optional<char> m_commandLineLetter;
    std::string m_sysBlock;

    mutable std::mutex m_lock;
    // The device watch and the device check may map at once: one disk, one letter.
    std::mutex m_mapLock;
    uint32_t m_mask = 0;
    std::string m_bridgeLetters;
    std::string m_offeredLetters;
    std::vector<LunSizes> m_lunSizes;
};

// Reads the LUN table through an engine: false when the bridge has none to read.
bool ReadBridgeLunTable(CZevEng& engine, uint32_t& cdLunSize, uint32_t& diskLunSize);

// READ CAPACITY through an engine: the first 32-bit value of the answer; engine status.
uint16_t ReadCapacityValue(CZevEng& engine, uint32_t& value);

} // namespace pontix
