#include "platform/spawn_program.h"

extern char** environ;

namespace pontix::platform::detail {

int SpawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                 pid_t& pid) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const bool searchPath = argv[0].find('/') == std::string::npos;
    return searchPath ? ::posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ)
                      : ::posix_spawn(&pid, args[0], actions, nullptr, args.data(), environ);
}

} // namespace pontix::platform::detail
