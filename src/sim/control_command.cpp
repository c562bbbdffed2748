#include "sim/control_command.h"

#include "sim/bridge_simulator.h"

#include <charconv>
#include <vector>

namespace pontix::sim {

namespace {

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size() && words.size() < 16) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

template <typename T> bool Number(std::string_view text, T& value) {
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool PortOf(std::string_view text, int& port) {
    if (text == "A" || text == "a")
        port = 0;
    else if (text == "B" || text == "b")
        port = 1;
    else
        return false;
    return true;
}

} // namespace

std::optional<uint64_t> ParseRate(std::string_view text) {
    if (text == "usb2")
        return kUsb2BytesPerSecond;
    if (text == "unlimited")
        return 0;
    uint64_t value = 0;
    if (Number(text, value) && value > 0)
        return value;
    return std::nullopt;
}

const char* ControlHelpText() {
    return "  fault SPEC              switch a fault on (SPEC as for --fault)\n"
           "  clear-faults            switch every fault off\n"
           "  unplug A|B [MS]         unplug a port (for MS milliseconds, else until replug)\n"
           "  replug A|B              plug a port in again\n"
           "  network A|B on|off      the port's PC drives the cable as a network link\n"
           "  indicate A|B STATE [B1..B6]  queue a state answer (2, 3, 9, 10 or 11) for a port\n"
           "  rate usb2|unlimited|BYTES_PER_S  change the bus speed\n"
           "  stats                   print the counters\n"
           "  waits                   print how long frames waited in the bridge (the\n"
           "                          longest since the last waits, then starts again)\n"
           "  help                    this list\n";
}

std::optional<ControlCommand> ParseControlLine(std::string_view line, std::string& error) {
    const auto words = Words(line);
    ControlCommand command;
    if (words.empty()) {
        error = "empty command";
        return std::nullopt;
    }
    const std::string_view verb = words[0];
    auto need = [&](size_t low, size_t high) {
        if (words.size() < low || words.size() > high) {
            error = "wrong number of words for '" + std::string(verb) + "'";
            return false;
        }
        return true;
    };
    if (verb == "fault") {
        if (!need(2, 2))
            return std::nullopt;
        auto spec = ParseFaultSpec(words[1], error);
        if (!spec)
            return std::nullopt;
        command.verb = ControlCommand::Verb::Fault;
        command.fault = *spec;
    } else if (verb == "clear-faults" || verb == "stats" || verb == "waits" || verb == "help") {
        if (!need(1, 1))
            return std::nullopt;
        command.verb = verb == "stats"   ? ControlCommand::Verb::Stats
                       : verb == "waits" ? ControlCommand::Verb::Waits
                       : verb == "help"  ? ControlCommand::Verb::Help
                                         : ControlCommand::Verb::ClearFaults;
    } else if (verb == "unplug" || verb == "replug") {
        if (!need(2, verb == "unplug" ? 3 : 2) || !PortOf(words[1], command.port) ||
            (words.size() == 3 &&
             !(Number(words[2], command.durationMs) && command.durationMs <= 600000))) {
            error = error.empty() ? "usage: " + std::string(verb) + " A|B" : error;
            return std::nullopt;
        }
        command.verb =
            verb == "unplug" ? ControlCommand::Verb::Unplug : ControlCommand::Verb::Replug;
    } else if (verb == "network") {
        if (!need(3, 3) || !PortOf(words[1], command.port) ||
            (words[2] != "on" && words[2] != "off")) {
            error = error.empty() ? "usage: network A|B on|off" : error;
            return std::nullopt;
        }
        command.verb = ControlCommand::Verb::Network;
        command.on = words[2] == "on";
    } else if (verb == "indicate") {
        if (!need(3, 9) || !PortOf(words[1], command.port) || !Number(words[2], command.state) ||
            (command.state != 2 && command.state != 3 && command.state != 9 &&
             command.state != 10 && command.state != 11)) {
            error = error.empty() ? "usage: indicate A|B 2|3|9|10|11 [B1..B6]" : error;
            return std::nullopt;
        }
        for (size_t i = 3; i < words.size(); ++i) {
            if (!Number(words[i], command.arguments[i - 3])) {
                error = "argument bytes are 0..255";
                return std::nullopt;
            }
        }
        command.verb = ControlCommand::Verb::Indicate;
    } else if (verb == "rate") {
        if (!need(2, 2))
            return std::nullopt;
        auto rate = ParseRate(words[1]);
        if (!rate) {
            error = "usage: rate usb2|unlimited|BYTES_PER_S";
            return std::nullopt;
        }
        command.verb = ControlCommand::Verb::Rate;
        command.rate = *rate;
    } else {
        error = "unknown command '" + std::string(verb) + "' (try help)";
        return std::nullopt;
    }
    return command;
}

} // namespace pontix::sim
