#pragma once

#include <string>
#include <vector>

namespace pontix::tools {

// The command line of pontixctl: [--pipe NAME] [--help] COMMAND [command arguments].
struct CtlArguments {
    std::string pipeName; // Windows form; the service pipe unless --pipe gave another
    bool help = false;    // --help before the command, or "help"
    std::string command;
    std::vector<std::string> rest; // the words after the command
    std::string error;             // a usage error, empty when the line is fine
};

CtlArguments ParseCtlArguments(const std::vector<std::string>& words);

} // namespace pontix::tools
