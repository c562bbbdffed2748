#pragma once

#include "tools/ctl_commands.h"
#include "tools/service_client.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pontix::tools {

struct MountSettings {
    std::string mountPoint;
    uint32_t cacheSeconds = 2;                       // how long a listing is taken as current
    uint64_t cacheLimit = 2ull * 1024 * 1024 * 1024; // the largest file the mount holds
};

// Shows the other PC's drives under the mount point until it is unmounted (fusermount3 -u)
// or interrupted; returns the exit status.
int RunMount(const MountSettings& settings, ServiceClient& client, CtlContext& context);

// "1024", "64K", "512M", "2G" (powers of 1024); nothing for anything else.
std::optional<uint64_t> ParseByteSize(const std::string& text);

} // namespace pontix::tools
