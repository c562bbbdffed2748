#include "platform/scsi_block_devices.h"

#include <filesystem>
#include <fstream>

namespace pontix::platform {

namespace {

std::string ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::optional<ScsiBlockDevice> Describe(const std::filesystem::path& folder) {
    const std::string name = folder.filename().string();
    if (name.size() < 3 || name.compare(0, 2, "sd") != 0)
        return std::nullopt;
    ScsiBlockDevice device;
    device.name = name;
    device.node = "/dev/" + name;
    try {
        device.sizeBytes = std::stoull(ReadSmallFile(folder / "size")) * 512;
    } catch (...) {
        return std::nullopt;
    }
    device.removable = ReadSmallFile(folder / "removable") == "1";
    device.vendor = ReadSmallFile(folder / "device" / "vendor");
    return device;
}

} // namespace

std::vector<ScsiBlockDevice> ListScsiBlockDevices(const std::string& sysBlock) {
    std::vector<ScsiBlockDevice> devices;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(sysBlock, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (auto device = Describe(it->path()))
            devices.push_back(*device);
    }
    return devices;
}

std::optional<ScsiBlockDevice> ScsiDiskOfNode(const std::string& node,
                                              const std::string& sysBlock) {
    std::error_code ec;
    std::string name = std::filesystem::path(node).filename().string();
    // A partition (sdb1) belongs to the disk named without its digits.
    while (!name.empty() && name.back() >= '0' && name.back() <= '9')
        name.pop_back();
    if (name.empty())
        return std::nullopt;
    if (!std::filesystem::exists(std::filesystem::path(sysBlock) / name, ec))
        return std::nullopt;
    return Describe(std::filesystem::path(sysBlock) / name);
}

} // namespace pontix::platform
