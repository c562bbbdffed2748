#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Free space and volume information of a native path (statvfs and the mount table).
// Clusters are one block of f_frsize: one "sector" per cluster of that many bytes.
namespace pontix::platform {

namespace volume_flags {
constexpr uint32_t kCaseSensitiveSearch = 0x1;
constexpr uint32_t kCasePreservedNames = 0x2;
constexpr uint32_t kUnicodeOnDisk = 0x4;
constexpr uint32_t kReadOnlyVolume = 0x80000;
} // namespace volume_flags

struct FreeSpace {
    uint64_t freeToCaller = 0; // f_bavail
    uint64_t total = 0;
    uint64_t totalFree = 0; // f_bfree
    uint32_t sectorsPerCluster = 1;
    uint32_t bytesPerSector = 0;
    uint64_t freeClusters = 0;
    uint64_t totalClusters = 0;
};

struct VolumeInformation {
    std::string label;
    std::string fileSystemName; // "EXT4", "NTFS", "FAT32", "EXFAT", ...
    uint32_t flags = 0;
    uint32_t serialNumber = 0;
    uint32_t maxComponentLength = 255;
};

std::optional<FreeSpace> FreeSpaceOf(const std::string& nativePath);

// The file-system name as the Windows side would call it: vfat is "FAT32", msdos "FAT",
// exfat "EXFAT", ntfs/ntfs3 "NTFS", fuseblk stays "FUSEBLK"; others in upper case.
std::string WindowsFileSystemName(const std::string& linuxType);

// False only for FAT file systems, which cannot hold a file over 4 GiB.
bool FileSystemHoldsLargeFiles(const std::string& windowsName);

// The information of the volume that holds the path; the label is given by the caller
// (drive table), the read-only flag comes from the mount and from statvfs.
std::optional<VolumeInformation> VolumeInformationOf(const std::string& nativePath,
                                                     const std::string& label);

} // namespace pontix::platform
