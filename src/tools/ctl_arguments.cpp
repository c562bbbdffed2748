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

} // namespace pontix::tools
