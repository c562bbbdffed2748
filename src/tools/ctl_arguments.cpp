#include "tools/ctl_arguments.h"

#include "app/command_line.h"
#include "pipe/pipe_name.h"

namespace pontix::tools {

CtlArguments ParseCtlArguments(const std::vector<std::string>& words) {
    CtlArguments arguments;
    arguments.pipeName = kDefaultServicePipeName;
    size_t i = 0;
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--help" || word == "-h") {
            arguments.help = true;
        } else if (word == "--pipe" || word.rfind("--pipe=", 0) == 0) {
            std::string name;
            if (word == "--pipe") {
                if (i + 1 >= words.size()) {
                    arguments.error = "--pipe needs a pipe name";
                    return arguments;
                }
                name = words[++i];
            } else {
                name = word.substr(7);
            }
            arguments.pipeName = FullPipeName(name);
            if (!PipeBaseName(arguments.pipeName)) {
                arguments.error = "not a pipe name: " + name;
                return arguments;
            }
        } else if (word.size() > 1 && word[0] == '-') {
            arguments.error = "unknown option: " + word;
            return arguments;
        } else {
            break;
        }
    }
    if (i < words.size()) {
        arguments.command = words[i];
        arguments.rest.assign(words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
    }
    if (arguments.command == "help") {
        arguments.help = true;
        arguments.command = arguments.rest.empty() ? std::string() : arguments.rest.front();
        arguments.rest.clear();
    }
    if (!arguments.help && arguments.command.empty())
        arguments.error = "no command given";
    return arguments;
}

std::string GeneralHelp() {
    return "Usage: pontixctl [--pipe NAME] COMMAND [ARGUMENTS]\n"
           "\n"
           "Talks to a running pontix through its service pipe.\n"
           "\n"
           "Options:\n"
           "  --pipe NAME   the service pipe, a plain name or \\\\.\\pipe\\NAME\n"
           "                (default: ZEV_RAVedozIzez, as pontix uses unless started with\n"
           "                -GS:functPontixPipeName:NAME)\n"
           "  --help        this text; 'pontixctl COMMAND --help' explains one command\n"
           "\n"
           "Commands:\n"
           "  raw TEXT      send a ZEVMSG request as it is and print the reply\n"
           "\n"
           "Exit status: 0 on success, 1 when the request could not be delivered,\n"
           "2 for a command line that is not understood.\n";
}

std::string CommandHelp(const std::string& command) {
    if (command == "raw")
        return "Usage: pontixctl [--pipe NAME] raw [--plain] [--post] TEXT\n"
               "\n"
               "Sends TEXT, a ZEVMSG request such as\n"
               "  '<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_Heartbeat</NP_Cmd></ZEVMSG>'\n"
               "to the service pipe exactly as it is, and prints the reply text (the reply\n"
               "up to its first zero byte) on one line; an empty reply prints an empty line.\n"
               "TEXT '-' reads the request from standard input.\n"
               "\n"
               "  --plain   send with the plain marker instead of the service marker (the\n"
               "            service answers such requests with zeros only)\n"
               "  --post    send without reading a reply\n"
               "\n"
               "Exit status: 0 when the request was delivered (whatever the reply), 1 when\n"
               "the pipe does not exist, stays busy for 25 s or refuses this user.\n";
    return {};
}

} // namespace pontix::tools
