#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix::platform {

// A SCSI disk the kernel lists in sysfs.
struct ScsiBlockDevice {
    std::string name;       // "sdb"
    std::string node;       // "/dev/sdb"
    uint64_t sizeBytes = 0; // from <sys>/block/<name>/size (512-byte units)
    bool removable = false;
    std::string vendor; // device/vendor, blanks trimmed
};

// The SCSI disks (sd*) under sysBlock (normally /sys/block).
std::vector<ScsiBlockDevice> ListScsiBlockDevices(const std::string& sysBlock = "/sys/block");

// The disk that holds a device node: "/dev/sdb1" and "/dev/sdb" both give sdb.
std::optional<ScsiBlockDevice> ScsiDiskOfNode(const std::string& node,
                                              const std::string& sysBlock = "/sys/block");

} // namespace pontix::platform
