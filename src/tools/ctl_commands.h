#pragma once

#include "app/trace.h"
#include "tools/ctl_arguments.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace pontix::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// What a command works with: the pontix it talks to, that pontix's configuration folder
// (for the drive table), the three streams, and how an interrupt (Ctrl-C) is noticed.
struct CtlContext {
    std::string configFolder;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // Waits up to ms; true when the user interrupted.
    std::function<bool(int)> waitInterrupt;
    Trace& trace;
    // A copy that pontix tells nothing about for this long is given up.
    uint32_t copyQuietLimitSeconds = 60;
    // `in` is the terminal: a password typed there is not shown.
    bool inputIsTerminal = false;
};

// Runs the command of the arguments (help included) and returns the exit status.
int RunCtlCommand(const CtlArguments& arguments, CtlContext& context);

// Whether the command runs a copy (it then watches for interrupts).
bool IsCopyCommand(const std::string& command);
// Whether the command watches for interrupts (a copy cancels, listen ends cleanly).
bool WatchesInterrupts(const std::string& command);

} // namespace pontix::tools
