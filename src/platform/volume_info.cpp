#include "platform/volume_info.h"

#include "platform/drive_table.h"
#include "platform/native_file_ops.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace pontix::platform {

std::optional<FreeSpace> FreeSpaceOf(const std::string& nativePath) {
    struct statvfs vfs {};
    if (::statvfs(nativePath.c_str(), &vfs) != 0) {
        SetLastError(native::ErrorForPath(errno, nativePath));
        return std::nullopt;
    }
    FreeSpace space;
    const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    space.bytesPerSector = static_cast<uint32_t>(unit);
    space.sectorsPerCluster = 1;
    space.totalClusters = vfs.f_blocks;
    space.freeClusters = vfs.f_bavail;
    space.total = static_cast<uint64_t>(vfs.f_blocks) * unit;
    space.totalFree = static_cast<uint64_t>(vfs.f_bfree) * unit;
    space.freeToCaller = static_cast<uint64_t>(vfs.f_bavail) * unit;
    return space;
}

std::string WindowsFileSystemName(const std::string& linuxType) {
    if (linuxType == "vfat")
        return "FAT32";
    if (linuxType == "msdos" || linuxType == "fat")
        return "FAT";
    if (linuxType == "exfat")
        return "EXFAT";
    if (linuxType == "ntfs" || linuxType == "ntfs3")
        return "NTFS";
    std::string upper = linuxType;
    for (auto& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
}

bool FileSystemHoldsLargeFiles(const std::string& windowsName) {
    return windowsName != "FAT" && windowsName != "FAT12" && windowsName != "FAT16" &&
           windowsName != "FAT32";
}

std::optional<VolumeInformation> VolumeInformationOf(const std::string& nativePath,
                                                     const std::string& label) {
    struct statvfs vfs {};
    if (::statvfs(nativePath.c_str(), &vfs) != 0) {
        SetLastError(native::ErrorForPath(errno, nativePath));
        return std::nullopt;
    }
    VolumeInformation info;
    info.label = label;
    const auto mount = MountOf(ReadMountTable(), nativePath);
    info.fileSystemName = mount ? WindowsFileSystemName(mount->fsType) : std::string("UNKNOWN");
    info.flags = volume_flags::kCasePreservedNames | volume_flags::kUnicodeOnDisk;
    if (info.fileSystemName.rfind("FAT", 0) != 0 && info.fileSystemName != "EXFAT" &&
        info.fileSystemName != "NTFS")
        info.flags |= volume_flags::kCaseSensitiveSearch;
    if ((vfs.f_flag & ST_RDONLY) || (mount && mount->readOnly))
        info.flags |= volume_flags::kReadOnlyVolume;
    info.serialNumber = static_cast<uint32_t>(vfs.f_fsid ^ (vfs.f_fsid >> 32));
    info.maxComponentLength = static_cast<uint32_t>(vfs.f_namemax);
    return info;
}

} // namespace pontix::platform
