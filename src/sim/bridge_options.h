#pragma once

#include "sim/bridge_simulator.h"
#include "sim/fault_spec.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pontix::sim {

// The command line of pontix-bridge.
struct BridgeOptions {
    SimulatorConfig config;
    std::string socketDir;
    std::vector<FaultSpec> faults;
    bool stats = false;
    bool help = false;
};

// Parses the arguments after the program name; nullopt and a reason for bad ones.
std::optional<BridgeOptions> ParseBridgeOptions(const std::vector<std::string_view>& args,
                                                std::string& error);

// The --help text: every option and every control command.
std::string BridgeUsageText();

// Every option name the parser knows, for the test that --help explains them all.
std::vector<std::string> BridgeOptionNames();

} // namespace pontix::sim
