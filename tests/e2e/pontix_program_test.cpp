// The program pontix as a whole: single instance per bridge letter, the end on SIGTERM,
// the exit codes, and two programs on the two ports of pontix-bridge seeing each other.
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/scoped_env.h"
#include "platform/signal_wait.h"
#include "platform/text_encoding.h"
#include "sim/bridge_server.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

    void UseEnvironment() const {
        platform::SetEnv("PONTIX_HOME", home.string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", run.string());
    }
    std::optional<platform::Process> Start(const std::vector<std::string>& extra = {},
                                           const std::string& program = PontixProgramPath()) const {
        UseEnvironment();
        std::vector<std::string> argv{program, "--headless"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return platform::Process::Start(argv);
    }
    std::string Trace() const { return ReadAll(trace); }
    bool Traced(const std::string& text) const { return Trace().find(text) != std::string::npos; }
};

class PontixProgram : public ::testing::Test {
protected:
    void SetUp() override { StartBridge({}); }
    void StartBridge(const std::vector<std::string>& options) {
        fs::create_directories(dir.path() / "sock");
        std::vector<std::string> argv{BridgeProgramPath(), "--socket-dir",
                                      (dir.path() / "sock").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        bridge = platform::Process::Start(argv);
        ASSERT_TRUE(bridge);
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir.path() / "sock" / "control.sock"); }));
    }
    void StopBridge() {
        if (bridge) {
            platform::SendTerminationSignal(bridge->Pid());
            if (!bridge->Wait(10000))
                bridge->Kill();
            bridge.reset();
        }
    }
    std::string Control(const std::string& line) const {
        std::uint32_t error = 0;
        return sim::SendControl((dir.path() / "sock" / "control.sock").string(), line, error);
    }
    void TearDown() override {
        StopBridge();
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

TEST_F(PontixProgram, TheBridgeNamedOnTheCommandLineIsServed) {
    Pc pc(dir.path(), "named", Port(0));
    auto process = pc.Start({"Driver", "E"});
    ASSERT_TRUE(process);
    ASSERT_TRUE(WaitUntil([&] {
        return pc.Traced("Check6511_xp2k(): fInitOk: 1") || process->Wait(0);
    })) << pc.Trace();
    ASSERT_TRUE(pc.Traced("Check6511_xp2k(): fInitOk: 1")) << pc.Trace();
    ASSERT_TRUE(platform::SendTerminationSignal(process->Pid()));
    EXPECT_EQ(Finish(*process, 10000), 0) << "not 2 (no bridge)";
}

TEST_F(PontixProgram, WithoutABridgeTheProgramEnds) {
    Pc pc(dir.path(), "lonely", "");
    auto process = pc.Start();
    ASSERT_TRUE(process);
    EXPECT_EQ(Finish(*process), 2) << pc.Trace();
}

// A person who starts pontix by hand reads why it did not run: an unknown option, no
// bridge (and where it looked), or another pontix on the same configuration; each used to
// end with a bare exit code (an unknown option was even ignored).
TEST_F(PontixProgram, AProgramThatCannotRunSaysWhy) {
    Pc pc(dir.path(), "a", Port(0));
    Pc lonely(dir.path(), "lonely", "");
    const fs::path err = dir.path() / "err.txt";
    const auto run = [&](const Pc& who, const std::vector<std::string>& extra) {
        who.UseEnvironment();
        std::vector<std::string> argv{
            "/bin/sh",   "-c",         "err=$1; shift; exec \"$@\" 2>\"$err\"",
            "sh",        err.string(), PontixProgramPath(),
            "--headless"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto process = platform::Process::Start(argv);
        return process ? Finish(*process) : -3;
    };
    EXPECT_EQ(run(pc, {"--frobnicate"}), 2);
    EXPECT_NE(ReadAll(err).find("unknown option --frobnicate"), std::string::npos) << ReadAll(err);
    EXPECT_NE(ReadAll(err).find("usage: pontix"), std::string::npos) << ReadAll(err);

    EXPECT_EQ(run(lonely, {}), 2);
    EXPECT_NE(ReadAll(err).find("no bridge found"), std::string::npos) << ReadAll(err);
    EXPECT_NE(ReadAll(err).find((lonely.home / "drives.ini").string()), std::string::npos)
        << ReadAll(err);

    auto first = pc.Start();
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitUntil([&] { return pc.Traced("Check6511_xp2k(): fInitOk: 1"); })) << pc.Trace();
    EXPECT_EQ(run(pc, {}), 3);
    EXPECT_NE(ReadAll(err).find("another pontix already serves"), std::string::npos)
        << ReadAll(err);
    ASSERT_TRUE(platform::SendTerminationSignal(first->Pid()));
    EXPECT_EQ(Finish(*first, 10000), 0);
}

// Without a display a normal start runs without windows, and --show says why it cannot run;
// with one (here Qt's offscreen platform) the windowed program links up and ends on SIGTERM
// as its window's close does.
TEST_F(PontixProgram, TheWindowedProgramNeedsADisplayAndEndsOnSigterm) {
    const char* const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = platform::GetEnv(names[i]);
        platform::UnsetEnv(names[i]);
    }
    Pc a(dir.path(), "a", Port(0)), b(dir.path(), "b", Port(1));
    const fs::path err = dir.path() / "err.txt";
    a.UseEnvironment();
    auto shown = platform::Process::Start({"/bin/sh", "-c", "err=$1; shift; exec \"$@\" 2>\"$err\"",
                                           "sh", err.string(), PontixProgramPath(), "--show"});
    ASSERT_TRUE(shown);
    EXPECT_EQ(Finish(*shown), 1);
    EXPECT_NE(ReadAll(err).find("--show needs a display"), std::string::npos) << ReadAll(err);

    auto peer = b.Start();
    ASSERT_TRUE(peer);
    a.UseEnvironment();
    auto plain = platform::Process::Start({PontixProgramPath()});
    ASSERT_TRUE(plain);
    ASSERT_TRUE(WaitUntil([&] { return a.Traced("PX::link event [0x0000]"); })) << a.Trace();
    EXPECT_TRUE(a.Traced("no display")) << a.Trace();
    ASSERT_TRUE(platform::SendTerminationSignal(plain->Pid()));
    EXPECT_EQ(Finish(*plain), 0);

    platform::SetEnv("QT_QPA_PLATFORM", "offscreen");
    const auto before = a.Trace().size();
    a.UseEnvironment();
    // It also leaves a picture of itself once both explorers are open.
    const fs::path picture = dir.path() / "window.png";
    auto windowed =
        platform::Process::Start({PontixProgramPath(), "--show", "--screenshot", picture.string()});
    ASSERT_TRUE(windowed);
    ASSERT_TRUE(WaitUntil([&] {
        return a.Trace().find("PX::link event [0x0000]", before) != std::string::npos;
    })) << a.Trace().substr(before);
    ASSERT_TRUE(WaitUntil([&] { return ReadAll(picture).rfind("\x89PNG", 0) == 0; }));
    ASSERT_TRUE(platform::SendTerminationSignal(windowed->Pid()));
    EXPECT_EQ(Finish(*windowed), 0);
    EXPECT_NE(a.Trace().find("PX::main frame closing", before), std::string::npos)
        << a.Trace().substr(before);
    platform::SendTerminationSignal(peer->Pid());
    EXPECT_EQ(Finish(*peer), 0);
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            platform::SetEnv(names[i], *saved[i]);
        else
            platform::UnsetEnv(names[i]);
    }
}

TEST_F(PontixProgram, TheLanguageFollowsTheUsersLocale) {
    // A copy of the program beside a language file that leaves the language to the user.
    const fs::path program = dir.path() / "prog" / "pontix";
    fs::create_directories(program.parent_path());
    fs::copy_file(PontixProgramPath(), program);
    std::ofstream(program.parent_path() / "PontixLang.ini")
        << "[Language]\nLanguage=0\n[Mapping]\nDefault=0409\n0407=German\n0c0c=CanadianFrench\n";
    Pc pc(dir.path(), "lonely", "");

    struct Case {
        const char* lcAll;
        const char* lang;
        const char* traced;
    } cases[] = {{"de_DE.UTF-8", "fr_CA.UTF-8", "language 0407, section [German]"},
                 {"", "fr_CA.UTF-8", "language 0c0c, section [CanadianFrench]"}};
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = platform::GetEnv(names[i]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.traced);
        fs::remove(pc.trace);
        platform::SetEnv("LC_ALL", c.lcAll);
        platform::UnsetEnv("LC_MESSAGES");
        platform::SetEnv("LANG", c.lang);
        platform::SetEnv("PONTIX_HOME", pc.home.string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", pc.run.string());
        auto process = platform::Process::Start({program.string(), "--headless"});
        ASSERT_TRUE(process);
        EXPECT_EQ(Finish(*process), 2) << pc.Trace();
        EXPECT_TRUE(pc.Traced(c.traced)) << pc.Trace();
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            platform::SetEnv(names[i], *saved[i]);
        else
            platform::UnsetEnv(names[i]);
    }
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

TEST_F(PontixProgram, ABridgeWithoutFlashServesTheCdImageFromTheProgramFolder) {
    StopBridge();
    StartBridge({"--no-flash"});
    // The program runs from a folder of its own, with its CD image beside it.
    const fs::path folder = dir.path() / "program";
    fs::create_directories(folder);
    fs::copy_file(PontixProgramPath(), folder / "pontix");
    std::string image(3 * 512, '\0');
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>(i * 7 + 3);
        sum += static_cast<unsigned char>(image[i]);
    }
    std::ofstream(folder / "Kestrune.ISO", std::ios::binary) << image;

    Pc pc(dir.path(), "cd", Port(0));
    auto process = pc.Start({}, (folder / "pontix").string());
    ASSERT_TRUE(process);
    // Port A serves the CD: taking the engine into service describes the image to it.
    ASSERT_TRUE(WaitUntil([&] {
        return Control("stats").find("port A virtual CD: descriptions 1, image blocks 3,") !=
               std::string::npos;
    })) << Control("stats")
        << pc.Trace();
    // The bridge asks for the three blocks from block 0; they are the image's bytes.
    ASSERT_EQ(Control("indicate A 11 0 0 0 0 0 3").rfind("OK", 0), 0u);
    EXPECT_TRUE(WaitUntil([&] {
        return Control("stats").find("uploaded blocks 3, byte sum " + std::to_string(sum)) !=
               std::string::npos;
    })) << Control("stats");
    ASSERT_TRUE(platform::SendTerminationSignal(process->Pid()));
    EXPECT_EQ(Finish(*process, 10000), 0);
}

TEST_F(PontixProgram, TheOtherPcFetchesTheSystemInformationFromTheRuntimeFolder) {
    Pc a(dir.path(), "a", Port(0)), b(dir.path(), "b", Port(1));
    // The special-folder answer that names the file needs a desktop on a drive: B's H:.
    const fs::path user = dir.path() / "user";
    fs::create_directories(user / "Desktop");
    ScopedEnv home("HOME", user.string());
    ScopedEnv config("XDG_CONFIG_HOME", (user / ".config").string());
    // B's drive D: reaches its runtime folder, where the system information file goes.
    std::ofstream(b.home / "drives.ini", std::ios::app)
        << "D = " << b.run.string() << "\nH = " << user.string() << "\n";
    auto first = a.Start();
    ASSERT_TRUE(first);
    auto second = b.Start();
    ASSERT_TRUE(second);
    // B composes the file when it answers A's login.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(b.run / "GSMiscInfo.dat"); })) << b.Trace();

    // A's client programs learn its path (hex of UTF-16) and fetch it as any other file.
    a.UseEnvironment();
    ASSERT_TRUE(platform::RunForOutput({CtlProgramPath(), "status", "--wait", "60"}, 70000));
    const auto special =
        platform::RunForOutput({CtlProgramPath(), "raw",
                                "<ZEVMSG><NP_Cmd>NP_Cmd_Get_Remote_Special_Path</NP_Cmd></ZEVMSG>"},
                               60000);
    ASSERT_TRUE(special);
    const std::string hexPath = platform::HexFromUtf16(u"D:\\GSMiscInfo.dat");
    EXPECT_NE(special->find("<TK3>" + hexPath + "</TK3>"), std::string::npos) << *special;
    const fs::path got = dir.path() / "a" / "c";
    const auto fetched = platform::RunForOutput(
        {CtlProgramPath(), "get", "--quiet", "D:\\GSMiscInfo.dat", got.string()}, 60000);
    ASSERT_TRUE(fetched);
    const std::string info = ReadAll(got / "GSMiscInfo.dat");
    EXPECT_NE(info.find("<NP_Misc_Remote_ComputerOSVersion>W8<"), std::string::npos) << info;
    // A PC without a desktop colour still sends the three colour elements.
    for (const char* colour :
         {"<NP_Misc_Desktop_Background_Color_Red>", "<NP_Misc_Desktop_Background_Color_Green>",
          "<NP_Misc_Desktop_Background_Color_Blue>"})
        EXPECT_NE(info.find(colour), std::string::npos) << colour << info;

    platform::SendTerminationSignal(second->Pid());
    platform::SendTerminationSignal(first->Pid());
    EXPECT_EQ(Finish(*second, 10000), 0);
    EXPECT_EQ(Finish(*first, 10000), 0);
}

} // namespace
} // namespace pontix::test
