// pontix-bridge as a program: its help, its sockets, the control channel and a clean end
// on SIGTERM.
#include "platform/process.h"
#include "platform/scsi_simulator_target.h"
#include "platform/signal_wait.h"
#include "sim/bridge_options.h"
#include "sim/bridge_server.h"
#include "sim/control_command.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace pontix::sim {
namespace {

std::string BridgeProgram() {
    return test::BridgeProgramPath();
}

TEST(BridgeHelp, ExplainsEveryOptionAndControlCommand) {
    const std::string help = BridgeUsageText();
    for (const std::string& option : BridgeOptionNames())
        EXPECT_NE(help.find(option), std::string::npos) << option;
    for (const char* word : {"torn", "read-timeout", "repeat", "write-retry", "lost", "link-down",
                             "unplug", "usb2", "unlimited", "SIGTERM", "port=", "seed", "rate",
                             "clear-faults", "replug", "network", "indicate", "stats", "waits"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    std::string error;
    EXPECT_TRUE(ParseBridgeOptions({"--help"}, error)->help);
    EXPECT_FALSE(ParseBridgeOptions({"--rate", "fast", "--socket-dir", "/tmp"}, error));
    EXPECT_FALSE(ParseBridgeOptions({"--stats"}, error)) << "the socket folder is required";
    auto options = ParseBridgeOptions(
        {"--socket-dir", "/x", "--rate", "usb2", "--fault", "torn", "--fault", "lost,port=A"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->config.bytesPerSecond, kUsb2BytesPerSecond);
    EXPECT_EQ(options->faults.size(), 2u);
}

TEST(BridgeControl, LinesAreParsedStrictly) {
    std::string error;
    auto unplug = ParseControlLine("unplug B 250", error);
    ASSERT_TRUE(unplug) << error;
    EXPECT_EQ(unplug->verb, ControlCommand::Verb::Unplug);
    EXPECT_EQ(unplug->port, 1);
    EXPECT_EQ(unplug->durationMs, 250u);
    auto indicate = ParseControlLine("indicate A 11 0 0 0 1 0 8", error);
    ASSERT_TRUE(indicate) << error;
    EXPECT_EQ(indicate->arguments[5], 8);
    auto waits = ParseControlLine("waits", error);
    ASSERT_TRUE(waits) << error;
    EXPECT_EQ(waits->verb, ControlCommand::Verb::Waits);
    for (const char* bad : {"", "unplug C", "network A maybe", "indicate A 4", "indicate A 2 256",
                            "rate 0", "fault", "stats now", "waits A", "reboot"})
        EXPECT_FALSE(ParseControlLine(bad, error)) << bad;
}

TEST(BridgeProgram, ServesPortsTakesControlAndEndsOnSigterm) {
    test::ScratchDir dir("bridge");
    auto process = platform::Process::Start(
        {BridgeProgram(), "--socket-dir", dir.path().string(), "--rate", "usb2"});
    ASSERT_TRUE(process);
    const auto control = dir / "control.sock";
    for (int i = 0; i < 500 && !std::filesystem::exists(control); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(control));

    uint32_t error = 0;
    EXPECT_EQ(SendControl(control.string(), "network B on", error), "OK");
    EXPECT_EQ(SendControl(control.string(), "nonsense", error).rfind("ERR", 0), 0u);
    auto target = platform::SimulatorScsiTarget::Open((dir / "port-a.sock").string(), error);
    ASSERT_TRUE(target) << error;
    uint8_t cdb[16] = {0xF0, 0x00, 0x00};
    cdb[14] = 'Z';
    cdb[15] = 'E';
    uint8_t answer[36] = {};
    auto result = target->Execute(cdb, platform::ScsiDirection::In, answer, 36, 5);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(answer[2], 0x66);
    EXPECT_NE(SendControl(control.string(), "stats", error).find("commands 1"), std::string::npos);
    // No frame has crossed yet: both ports report no wait.
    EXPECT_NE(SendControl(control.string(), "waits", error)
                  .find("port B frame wait: last 0 us, longest 0 us"),
              std::string::npos);

    ASSERT_TRUE(platform::SendTerminationSignal(process->Pid()));
    ASSERT_TRUE(process->Wait(10000));
    EXPECT_EQ(process->ExitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(control));
}

TEST(BridgeProgram, RefusesBadOptions) {
    auto process = platform::Process::Start({BridgeProgram(), "--rate", "warp"});
    ASSERT_TRUE(process);
    ASSERT_TRUE(process->Wait(10000));
    EXPECT_EQ(process->ExitCode(), 2);
}

} // namespace
} // namespace pontix::sim
