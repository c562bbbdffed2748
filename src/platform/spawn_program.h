#pragma once

#include <spawn.h>
#include <string>
#include <vector>

// Internal to the platform layer: the one place that turns an argument vector into a
// started program, for the process starts that differ only in the child's descriptors.
namespace pontix::platform::detail {

// Starts argv[0] with the arguments (a name without '/' is searched in PATH), the child set
// up by `actions` (may be null), with this process's environment. Returns 0 and the child's
// id in `pid`, or the errno of the failed start. `argv` must not be empty.
int SpawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                 pid_t& pid);

} // namespace pontix::platform::detail
