// pontix: drives one end of the bridge cable and keeps the message link with the other PC.
#include "app/trace.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "pontix/pontix_instance.h"
#include "ui/front_end.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a close that a termination signal asked for may take before the program ends
// regardless, and the exit code it then ends with (128 + SIGTERM, as a shell reports it).
constexpr std::chrono::seconds kTerminationGrace{5};
constexpr int kExitTerminated = 143;
// An option this program does not know.
constexpr int kExitUsage = 2;
// --show without a display.
constexpr int kExitNoDisplay = 1;

const char* const kHelp =
    "usage: pontix [--headless | --show] [--read-only] [Driver <letter>] [-GS:...]\n"
    "\n"
    "Drives one end of the bridge cable and keeps the message link with the Pontix on the\n"
    "other PC. The bridge drive comes from the drive table (drives.ini in the configuration\n"
    "folder, $PONTIX_HOME); \"Driver E\" serves the bridge on E: only.\n"
    "\n"
    "  --headless   run without windows (no display needed)\n"
    "  --show       show the main window at once (else it stays hidden until a client\n"
    "               program shows it; without a display pontix runs as --headless)\n"
    "  --screenshot FILE  with --show: save a PNG of the window to FILE once both\n"
    "               explorers are open\n"
    "  --read-only  this PC's files are read-only for the other PC during this run: it may\n"
    "               list and copy them but not write, delete, rename or make folders\n"
    "               (every run starts writable otherwise)\n"
    "  --help       this text\n"
    "\n"
    "SIGTERM and SIGINT end the program as closing its window does; when that takes more\n"
    "than 5 seconds (or at a second signal) it ends at once with exit code 143.\n"
    "Exit codes: 0 ended normally (or restarted from a copy off removable media),\n"
    "            1 start-up failed (or --show without a display), 2 no bridge (none found, or it "
    "was removed) or an\n"
    "            unknown option,\n"
    "            3 another pontix already serves this bridge letter.\n";

// A person who starts pontix by hand reads why it ended on its error output; the trace
// says more when it is switched on.
void TellWhyItEnded(int code, bool bridgeSeen, const std::string& configFolder, char letter) {
    using pontix::ExitCode;
    if (code == static_cast<int>(ExitCode::NoBridge) && bridgeSeen) {
        std::fputs("pontix: the bridge was removed\n", stderr);
    } else if (code == static_cast<int>(ExitCode::NoBridge)) {
        const std::string where =
            letter != 0 ? std::string("drive ") + letter + ": of " : std::string("the drives of ");
        std::fprintf(stderr,
                     "pontix: no bridge found. It looked at %s%s/drives.ini (a bridge is a "
                     "\"sim:\" or \"dev:\" entry) and for a removable SCSI disk of 128 KB "
                     "to 16 MB under /sys/block.\n",
                     where.c_str(), configFolder.c_str());
    } else if (code == static_cast<int>(ExitCode::AnotherInstance)) {
        std::fprintf(stderr,
                     "pontix: another pontix already serves the bridge of this configuration "
                     "(%s)\n",
                     configFolder.c_str());
    }
}

enum class FrontEnd { Hidden, Shown, Headless };

} // namespace

int main(int argc, char** argv) {
    using namespace pontix;
    std::vector<std::string> arguments;
    bool readOnlyRun = false;
    FrontEnd frontEnd = FrontEnd::Hidden;
    std::string screenshot;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (i > 0 && word == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
            continue;
        }
        if (i > 0 && (word == "--help" || word == "-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (i > 0 && word == "--headless") {
            frontEnd = FrontEnd::Headless;
            continue;
        }
        if (i > 0 && word == "--show") {
            if (frontEnd != FrontEnd::Headless)
                frontEnd = FrontEnd::Shown;
            continue;
        }
        if (i > 0 && word == "--read-only") {
            readOnlyRun = true;
            continue;
        }
        // The suite's own options ("-GS:...") may stand in any word; other dashes are typos.
        if (i > 0 && word.size() > 1 && word[0] == '-' && word.find("-GS:") == std::string::npos) {
            std::fprintf(stderr, "pontix: unknown option %s\n\n%s", word.c_str(), kHelp);
            return kExitUsage;
        }
        arguments.push_back(word);
    }
    const bool noDisplay = frontEnd != FrontEnd::Headless && !ui::DisplayAvailable();
    if (noDisplay) {
        if (frontEnd == FrontEnd::Shown) {
            std::fputs("pontix: --show needs a display, and there is none (DISPLAY, "
                       "WAYLAND_DISPLAY and QT_QPA_PLATFORM are all unset); use --headless "
                       "to run without windows\n",
                       stderr);
            return kExitNoDisplay;
        }
        frontEnd = FrontEnd::Headless;
    }

    // Before any thread exists, so that every thread leaves the signals to the waiter.
    platform::BlockTerminationSignals();

    PontixInstance instance(
        InstanceFolders{platform::ConfigFolder(),
                        platform::RuntimeFolder().value_or(platform::TempFolder()),
                        platform::ProgramPath()},
        arguments, readOnlyRun);
    Trace& trace = instance.GetTrace();
    if (noDisplay)
        PX_TRACE(trace, TraceChannel::General,
                 "PX: no display (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM unset): running "
                 "without windows");

    // A termination signal closes the program as closing its window does. Whatever holds
    // the close up (a client's request deep in a long walk, a thread past its bound), the
    // program ends a few seconds later, at once on a second signal: a file being received
    // only takes its target's name when complete, so ending then leaves nothing half done
    // under a real name.
    std::atomic<bool> stopWatching{false};
    std::thread signalWatch([&] {
        while (!stopWatching.load()) {
            if (platform::WaitForTerminationSignal(200) == 0)
                continue;
            instance.RequestClose();
            const auto deadline = std::chrono::steady_clock::now() + kTerminationGrace;
            while (!stopWatching.load() && std::chrono::steady_clock::now() < deadline)
                if (platform::WaitForTerminationSignal(200) != 0)
                    break;
            if (stopWatching.load())
                return;
            trace.Printf("PX::the close did not end within %lld s of the termination signal; "
                         "ending now\r\n",
                         static_cast<long long>(kTerminationGrace.count()));
            std::_Exit(kExitTerminated);
        }
    });

    if (instance.Start()) {
        if (frontEnd == FrontEnd::Headless)
            instance.RunHeadless();
        else
            ui::RunFrontEnd(instance.FrontEnd(),
                            ui::FrontEndOptions{frontEnd == FrontEnd::Shown, screenshot}, argc,
                            argv);
    }
    const int code = instance.Stop();
    stopWatching.store(true);
    signalWatch.join();
    TellWhyItEnded(code, instance.BridgeSeen(), instance.ConfigFolder(),
                   instance.Options().driveLetter);
    if (instance.LinkThreadsGivenUp()) {
        // A link thread overstayed its bound and may still use the engine, the kernels and
        // everything above: the program ends here, without freeing any of it under it.
        platform::EndProcessNow(code);
    }
    return code;
}
