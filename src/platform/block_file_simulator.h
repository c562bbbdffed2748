#pragma once

#include "platform/block_file.h"

#include <memory>
#include <string>

namespace pontix::platform {

// The mailbox file of a simulator port: block reads and writes travel over the port's
// socket and the simulator acts on them as the bridge acts on its mailbox sectors.
std::unique_ptr<BlockFile> OpenSimulatorBlockFile(const std::string& socketPath, uint32_t& error);

} // namespace pontix::platform
