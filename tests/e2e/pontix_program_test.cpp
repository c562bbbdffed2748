// The program pontix as a whole: single instance per bridge letter, the end on SIGTERM,
// the exit codes, and two programs on the two ports of pontix-bridge seeing each other.
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace pontix::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitUntil(const std::function<bool()>& condition, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// One "PC": its configuration folder (drive table, trace switches), runtime folder and
// trace file.
struct Pc {
    fs::path home, run, trace;

    Pc(const fs::path& root, const std::string& name, const std::string& bridgeSocket)
        : home(root / name / "home"), run(root / name / "run"), trace(root / name / "trace.log") {
        fs::create_directories(home / "registry");
        fs::create_directories(run);
        fs::create_directories(root / name / "c");
        std::ofstream drives(home / "drives.ini");
        drives << "C = " << (root / name / "c").string() << "\n";
        if (!bridgeSocket.empty())
            drives << "E = sim:" << bridgeSocket << ", removable, capacity=2048K\n";
        std::ofstream registry(home / "registry" / "HKCU.reg");
        registry << "[SOFTWARE\\Zev\\Kestrune]\n"
                 << "\"ShowDebugStringPX\"=\"Y\"\n"
                 << "\"TraceFile\"=\"" << trace.string() << "\"\n";
    }

    std::optional<platform::Process> Start() const {
        platform::SetEnv("PONTIX_HOME", home.string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", run.string());
        return platform::Process::Start({PontixProgramPath(), "--headless"});
    }
    std::string Trace() const { return ReadAll(trace); }
    bool Traced(const std::string& text) const { return Trace().find(text) != std::string::npos; }
};

class PontixProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "sock");
        bridge = platform::Process::Start(
            {BridgeProgramPath(), "--socket-dir", (dir.path() / "sock").string()});
        ASSERT_TRUE(bridge);
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir.path() / "sock" / "control.sock"); }));
    }
    void TearDown() override {
        if (bridge) {
            platform::SendTerminationSignal(bridge->Pid());
            if (!bridge->Wait(10000))
                bridge->Kill();
        }
        // Later tests of this process use the scratch folders of the test main again.
        platform::SetEnv("PONTIX_HOME", (ScratchRoot() / "home").string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", (ScratchRoot() / "run").string());
    }
    std::string Port(int port) const {
        return (dir.path() / "sock" / (port == 0 ? "port-a.sock" : "port-b.sock")).string();
    }
    static int Finish(platform::Process& process, std::uint32_t boundMs = 15000) {
        if (!process.Wait(boundMs)) {
            process.Kill();
            process.Wait(5000);
            return -1;
        }
        return process.ExitCode().value_or(-2);
    }

    ScratchDir dir{"pontix-program"};
    std::optional<platform::Process> bridge;
};

TEST_F(PontixProgram, ASecondStartForTheSameLetterExitsAtOnceAndSigtermEndsTheFirst) {
    Pc pc(dir.path(), "a", Port(0));
    auto first = pc.Start();
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitUntil([&] { return pc.Traced("Check6511_xp2k(): fInitOk: 1"); })) << pc.Trace();
    auto second = pc.Start();
    ASSERT_TRUE(second);
    EXPECT_EQ(Finish(*second, 5000), 3) << "another instance";
    ASSERT_TRUE(platform::SendTerminationSignal(first->Pid()));
    // Shutdown waits at most 2 s for each of the four link threads.
    EXPECT_EQ(Finish(*first, 10000), 0);
    EXPECT_TRUE(pc.Traced("PX::ExitInstance(): end"));
}

TEST_F(PontixProgram, WithoutABridgeTheProgramEnds) {
    Pc pc(dir.path(), "lonely", "");
    auto process = pc.Start();
    ASSERT_TRUE(process);
    EXPECT_EQ(Finish(*process), 2) << pc.Trace();
}

TEST_F(PontixProgram, LinesOfTheDriveTableItCannotUseAreTraced) {
    Pc pc(dir.path(), "typo", "");
    std::ofstream(pc.home / "drives.ini", std::ios::app) << "D /srv/typo\nQQ = /srv\n";
    auto process = pc.Start();
    ASSERT_TRUE(process);
    EXPECT_EQ(Finish(*process), 2) << pc.Trace();
    EXPECT_TRUE(pc.Traced("drives.ini line 2: no '='")) << pc.Trace();
    EXPECT_TRUE(pc.Traced("drives.ini line 3: not a drive letter: QQ")) << pc.Trace();
}

TEST_F(PontixProgram, TwoProgramsSeeEachOtherComeAndGo) {
    Pc a(dir.path(), "a", Port(0)), b(dir.path(), "b", Port(1));
    auto first = a.Start();
    ASSERT_TRUE(first);
    auto second = b.Start();
    ASSERT_TRUE(second);
    // Link working with the other PC present.
    ASSERT_TRUE(WaitUntil([&] { return a.Traced("PX::link event [0x0000]"); })) << a.Trace();
    ASSERT_TRUE(WaitUntil([&] { return b.Traced("PX::link event [0x0000]"); })) << b.Trace();
    // Measured before B is asked to leave: A may hear of it before B's process has ended.
    const auto before = a.Trace().size();
    ASSERT_TRUE(platform::SendTerminationSignal(second->Pid()));
    EXPECT_EQ(Finish(*second, 10000), 0);
    // A hears that the other PC is gone. Once logged in, that is the link going down when the
    // bridge stays idle (0xFF00); had B's logout kept A from logging in again, it is the
    // presence check finding nobody in bridge mode (0xFF06).
    ASSERT_TRUE(WaitUntil([&] {
        const std::string seen = a.Trace();
        return seen.find("PX::link event [0xFF00]", before) != std::string::npos ||
               seen.find("PX::link event [0xFF06]", before) != std::string::npos;
    })) << a.Trace().substr(before);
    auto again = b.Start();
    ASSERT_TRUE(again);
    const auto back = a.Trace().size();
    ASSERT_TRUE(WaitUntil([&] {
        return a.Trace().find("PX::link event [0x0000]", back) != std::string::npos;
    })) << a.Trace().substr(back);
    platform::SendTerminationSignal(again->Pid());
    platform::SendTerminationSignal(first->Pid());
    EXPECT_EQ(Finish(*again, 10000), 0);
    EXPECT_EQ(Finish(*first, 10000), 0);
}

} // namespace
} // namespace pontix::test
