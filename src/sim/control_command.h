#pragma once

#include "sim/fault_spec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pontix::sim {

// One line of the simulator's control channel (control.sock).
struct ControlCommand {
    enum class Verb {
        Fault,
        ClearFaults,
        Unplug,
        Replug,
        Network,
        Indicate,
        Rate,
        Stats,
        Waits,
        Help
    };
    Verb verb = Verb::Help;
    int port = 0;
    bool on = false;
    uint32_t durationMs = 0;
    uint64_t rate = 0;
    uint8_t state = 0;
    std::array<uint8_t, 6> arguments{};
    FaultSpec fault;
};

// Parses one control line; nullopt and a reason for anything malformed.
std::optional<ControlCommand> ParseControlLine(std::string_view line, std::string& error);

// Parses a rate: "usb2", "unlimited" or bytes per second.
std::optional<uint64_t> ParseRate(std::string_view text);

// The control vocabulary, for --help and the "help" command.
const char* ControlHelpText();

} // namespace pontix::sim
