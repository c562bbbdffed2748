#pragma once

#include "platform/file_change_watch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Drive letters on Linux.
//
// The table comes from "drives.ini" in the configuration folder, one drive a line:
//
//     # comment (also ';')
//     C = /srv/data
//     D = /media/usb, removable, "Stick"
//     E = sim:/run/user/1000/pontix/port-a.sock, removable, "Bridge", capacity=4M
//     F = dev:/dev/sg2, removable, capacity=2048K
//
// The letter may be written "C" or "C:", in either case. The target is a folder (absolute,
// or starting with "~/"), "sim:<socket>" (a bridge simulator port) or "dev:<node>" (a
// device node); a target with commas or surrounding blanks may be put in double quotes.
// Then, in any order: a type word (removable, fixed, remote, cdrom, ramdisk), a label in
// double quotes and capacity=<bytes> with an optional K, M or G suffix (the size that a
// device target reports). A line that cannot be read is skipped with a warning.
//
// Without the file, C: is "/" and the file systems mounted below /media, /mnt and
// /run/media take D: onwards in the order of their mount points.
//
// A drive is present when its target exists (a folder, or the socket or node of a device
// target). Types not written in the file come from the mount table. Only the parsed file
// (re-read when it changes) and the removable flag of each mounted source are kept, so
// mounts and unplugs show at once.
namespace pontix::platform {

// The values of GetDriveType.
enum class DriveType : uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

enum class DriveTargetKind { Folder, SimulatorSocket, DeviceNode };

struct DriveEntry {
    char letter = 0; // 'A'..'Z'
    DriveTargetKind kind = DriveTargetKind::Folder;
    std::string target; // native folder, socket or device node
    std::optional<DriveType> type;
    std::string label;
    uint64_t capacity = 0; // bytes; meaningful for device targets
};

// One mounted file system.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
    bool readOnly = false;
};

// A drive as the system sees it now.
struct Drive {
    DriveEntry entry;
    DriveType type = DriveType::NoRootDir;
    bool present = false;
    MountEntry mount; // the file system that holds a folder target (empty for devices)
};

struct DrivesIni {
    std::vector<DriveEntry> entries;
    std::vector<std::string> warnings; // "line N: why"
};

DrivesIni ParseDrivesIni(std::string_view text, const std::string& homeFolder);

// The mount table of this process (/proc/self/mountinfo), and its parser.
std::vector<MountEntry> ReadMountTable();
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The mount that holds a native path: the longest mount point that contains it.
std::optional<MountEntry> MountOf(const std::vector<MountEntry>& mounts, const std::string& path);

// The drive type of a mounted file system (remote, CD-ROM, RAM disk, removable, fixed).
DriveType DriveTypeOfMount(const MountEntry& mount);

// "C:\" for 'C'.
std::string DriveRoot(char letter);

class DriveTable {
public:
    using MountSource = std::function<std::vector<MountEntry>()>;

    // Reads "<configFolder>/drives.ini". The mount source is replaceable for tests; without
    // one the table watches this process's mounts and reads them again only after a change.
    explicit DriveTable(std::string configFolder, MountSource mounts = {});

    // An entry kept in memory that takes precedence over the file and the automatic
    // mapping for its letter (the device layer adds bridge drives this way).
    void AddDrive(const DriveEntry& entry);
    void RemoveDrive(char letter);

    // Every mapped letter, present or not, in letter order.
    std::vector<Drive> Drives() const;

    // Every mapped letter's entry, without presence or types (cheaper than Drives()).
    std::vector<DriveEntry> Entries() const;

    // The entry of a letter, without looking at the mount table unless the automatic
    // mapping needs it; nothing when the letter is not mapped.
    std::optional<DriveEntry> Entry(char letter) const;

    // The drive of a letter with its type and presence; nothing when not mapped.
    std::optional<Drive> Find(char letter) const;

    // GetLogicalDrives: bit 0 is A:, a bit is set for each present drive.
    uint32_t LogicalDrives() const;

    // GetDriveType: NoRootDir for letters that are not mapped or not present.
    DriveType TypeOf(char letter) const;

    // Warnings of the last reading of drives.ini.
    std::vector<std::string> Warnings() const;

    const std::string& ConfigFolder() const { return m_configFolder; }

private:
    std::vector<DriveEntry> FileEntries(bool& fileExists) const;
    Drive DriveOf(const DriveEntry& entry, const std::vector<MountEntry>& mounts) const;
    DriveType CachedTypeOfMount(const MountEntry& mount) const;

    std::string m_configFolder;
    MountSource m_mounts;
    mutable std::mutex m_lock;
    std::map<char, DriveEntry> m_added;
    mutable std::string m_fileStamp;
    mutable DrivesIni m_file;
    mutable FileChangeWatch m_fileWatch;
    mutable bool m_fileExisted = false;                    // at the last look
    mutable std::map<std::string, DriveType> m_mountTypes; // by source and file system
};

} // namespace pontix::platform
