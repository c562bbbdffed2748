#include "sim/bridge_options.h"

#include "sim/control_command.h"

#include <charconv>

namespace pontix::sim {

namespace {

const char* const kUsage =
    "Usage: pontix-bridge --socket-dir DIR [options]\n"
    "\n"
    "Simulates the USB bridge cable for two Pontix instances on one machine. Port A\n"
    "(site 0) and port B (site 1) each listen on a Unix socket in DIR (port-a.sock,\n"
    "port-b.sock); one host at a time drives each port. control.sock in DIR takes text\n"
    "commands at run time. SIGTERM or SIGINT ends the simulator cleanly; the counters are\n"
    "printed at exit.\n"
    "\n"
    "Options:\n"
    "  --socket-dir DIR        folder for the three sockets (required)\n"
    "  --rate R                speed of each direction: usb2 (53.248 MB/s, the high-speed\n"
    "                          bulk limit), unlimited (default) or bytes per second\n"
    "  --command-cost-us N     fixed bus time of every command, in microseconds (default 0)\n"
    "  --fault SPEC            switch a fault on; may be given several times. SPEC is\n"
    "                          "
    "KIND[,port=A|B|both][,dir=read|write|both][,rate=R][,seed=N][,ms=N]\n"
    "                          KIND: torn (frame trailer differs, served again after a\n"
    "                          resend request), read-timeout (transport error 121), repeat\n"
    "                          (the previous frame again), write-retry (sense 9/87/00),\n"
    "                          lost (frame dropped; the host is told to resend it),\n"
    "                          link-down (sense 9/80/00 and the port gone for ms),\n"
    "                          unplug (connections dropped, re-plugged after ms).\n"
    "                          rate is the chance per eligible command (default 0.05),\n"
    "                          seed makes runs repeatable (default 1), ms defaults to 300.\n"
    "  --queue N               frames each direction holds (default 512)\n"
    "  --generation G          firmware generation the bridge reports, 0..3 (default 1)\n"
    "  --capacity-kb N         size of the bridge's disk unit in KB (default 2048)\n"
    "  --no-flash              a model without flash memory (offers the virtual CD-ROM)\n"
    "  --stats                 print the counters once a second while running\n"
    "  --help                  this text\n"
    "\n"
    "Control commands (one per line on control.sock; replies end with a line \".\"):\n";

template <typename T> bool Number(std::string_view text, T& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::vector<std::string> BridgeOptionNames() {
    return {"--socket-dir", "--rate",        "--command-cost-us", "--fault", "--queue",
            "--generation", "--capacity-kb", "--no-flash",        "--stats", "--help"};
}

std::string BridgeUsageText() {
    return std::string(kUsage) + ControlHelpText();
}

std::optional<BridgeOptions> ParseBridgeOptions(const std::vector<std::string_view>& args,
                                                std::string& error) {
    BridgeOptions options;
    SimulatorConfig& config = options.config;
    auto fail = [&](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string_view text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--no-flash") {
            config.flash = false;
        } else if (!value(text)) {
            return fail("unknown option or missing value: " + std::string(arg));
        } else if (arg == "--socket-dir") {
            options.socketDir = text;
        } else if (arg == "--rate") {
            auto rate = ParseRate(text);
            if (!rate)
                return fail("bad rate: " + std::string(text));
            config.bytesPerSecond = *rate;
        } else if (arg == "--command-cost-us") {
            if (!Number(text, config.commandCostUs) || config.commandCostUs > 1000000)
                return fail("bad command cost: " + std::string(text));
        } else if (arg == "--fault") {
            auto spec = ParseFaultSpec(text, error);
            if (!spec)
                return std::nullopt;
            options.faults.push_back(*spec);
        } else if (arg == "--queue") {
            if (!Number(text, config.queueFrames) || config.queueFrames == 0 ||
                config.queueFrames > 65535)
                return fail("bad queue size: " + std::string(text));
        } else if (arg == "--generation") {
            if (!Number(text, config.generation) || config.generation > 3)
                return fail("bad generation: " + std::string(text));
        } else if (arg == "--capacity-kb") {
            if (!Number(text, config.capacityKb) || config.capacityKb == 0 ||
                config.capacityKb > 4u * 1024 * 1024)
                return fail("bad capacity: " + std::string(text));
        } else {
            return fail("unknown option: " + std::string(arg));
        }
    }
    if (options.socketDir.empty())
        return fail("--socket-dir is required");
    return options;
}

} // namespace pontix::sim
