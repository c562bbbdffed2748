// pontix-bridge: the bridge simulator as a program.
#include "platform/signal_wait.h"
#include "sim/bridge_options.h"
#include "sim/bridge_server.h"
#include "sim/bridge_simulator.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace pontix;
    std::string error;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto options = sim::ParseBridgeOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "pontix-bridge: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(sim::BridgeUsageText().c_str(), stdout);
        return 0;
    }

    // Before any thread starts, so the signals wait for us instead of killing a thread.
    platform::BlockTerminationSignals();
    sim::BridgeSimulator simulator(options->config);
    for (const auto& fault : options->faults)
        simulator.AddFault(fault);
    sim::BridgeServer server(simulator, options->socketDir);
    if (uint32_t code = server.Start(); code != 0) {
        std::fprintf(stderr, "pontix-bridge: cannot listen in %s (error %u)\n",
                     options->socketDir.c_str(), code);
        return 1;
    }
    std::printf("port A: %s\nport B: %s\ncontrol: %s\n", server.PortPath(0).c_str(),
                server.PortPath(1).c_str(), server.ControlPath().c_str());
    std::fflush(stdout);
    for (;;) {
        const int signal = platform::WaitForTerminationSignal(options->stats ? 1000 : -1);
        if (signal != 0)
            break;
        std::fputs(simulator.StatsText().c_str(), stdout);
        std::fflush(stdout);
    }
    server.Stop();
    std::fputs(simulator.StatsText().c_str(), stdout);
    return 0;
}
