// pontixctl: the command-line client of the service pipe.
#include "app/trace.h"
#include "platform/folders.h"
#include "platform/hidden_typing.h"
#include "platform/signal_wait.h"
#include "tools/ctl_arguments.h"
#include "tools/ctl_commands.h"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    using namespace pontix;
    const std::vector<std::string> words(argv + 1, argv + argc);
    const tools::CtlArguments arguments = tools::ParseCtlArguments(words);
    if (!arguments.error.empty()) {
        std::cerr << "pontixctl: " << arguments.error << "\nTry 'pontixctl --help'.\n";
        return tools::kExitUsage;
    }

    std::function<bool(int)> waitInterrupt = [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return false;
    };
    if (tools::WatchesInterrupts(arguments.command) && !arguments.help) {
        // A copy turns Ctrl-C into a cancel, and listen ends cleanly; before any thread
        // starts, so that the signal stays pending for the waiter.
        platform::BlockTerminationSignals();
        waitInterrupt = [](int ms) { return platform::WaitForTerminationSignal(ms) != 0; };
    }

    Trace trace;
    tools::CtlContext context{
        platform::ConfigFolder(), std::cin, std::cout, std::cerr, waitInterrupt, trace};
    context.inputIsTerminal = platform::StandardInputIsTerminal();
    return tools::RunCtlCommand(arguments, context);
}
