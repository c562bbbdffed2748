#include "pipe/named_pipe_server.h"
#include "pipe_test_support.h"
#include "platform/process.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#ifdef PONTIX_HAVE_PONTIXCTL

namespace pontix {
namespace {

struct CtlRun {
    std::optional<int> exitCode;
    std::string out;
};

// Runs pontixctl with the arguments, its standard output going to a file.
CtlRun RunCtl(const std::vector<std::string>& arguments) {
    test::ScratchDir dir("ctl");
    const std::string outFile = (dir / "out.txt").string();
    std::vector<std::string> argv = {"/bin/sh", "-c",    "out=$1; shift; exec \"$@\" > \"$out\"",
                                     "sh",      outFile, test::CtlProgramPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    CtlRun run;
    auto process = platform::Process::Start(argv);
    if (process && process->Wait(60000))
        run.exitCode = process->ExitCode();
    std::ifstream file(outFile);
    run.out.assign(std::istreambuf_iterator<char>(file), {});
    return run;
}

class PontixCtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings.SetPipeParams("\\\\.\\pipe\\" + m_base, 4096, 0xA00000);
        ASSERT_TRUE(m_server.StartListen());
        ASSERT_TRUE(m_server.WaitListening(10000));
    }

    std::string m_base = test::UniquePipeName("ctl").substr(9);
    Trace m_trace;
    PipeSettings m_settings;
    test::RecordingService m_service;
    CNamedPipeServer m_server{m_settings, m_trace, &m_service};
};

TEST_F(PontixCtlTest, RawSendsTheTextAsItIsAndPrintsTheReply) {
    const std::string text = "<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_Heartbeat</NP_Cmd></ZEVMSG>";
    const CtlRun run = RunCtl({"--pipe", m_base, "raw", text});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "reply:" + text + "\n");
    ASSERT_EQ(m_service.Count(), 1u);
    EXPECT_EQ(m_service.Requests()[0], MarkedMessage(kServiceMarkerKind, text));

    // The full pipe name works too; with the plain marker the reply is zeros only.
    const CtlRun plain = RunCtl({"--pipe", "\\\\.\\pipe\\" + m_base, "raw", "--plain", text});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "\n");
    EXPECT_EQ(m_service.Count(), 1u);
}

TEST_F(PontixCtlTest, ExitStatusTellsDeliveredFailedAndUsage) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const std::string missing = test::UniquePipeName("missing").substr(9);
    const Case cases[] = {
        {{"--help"}, 0},
        {{"raw", "--help"}, 0},
        {{"help", "raw"}, 0},
        {{"--pipe", missing, "raw", "<ZEVMSG/>"}, 1},
        {{}, 2},
        {{"--pipe"}, 2},
        {{"--pipe", "../x", "raw", "<ZEVMSG/>"}, 2},
        {{"frobnicate"}, 2},
        {{"raw"}, 2},
        {{"--pipe", m_base, "raw", "--post", "<ZEVMSG/>"}, 0},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& word : c.arguments)
            line += word + " ";
        EXPECT_EQ(RunCtl(c.arguments).exitCode, c.exitCode) << line;
    }
    EXPECT_NE(RunCtl({"--help"}).out.find("raw TEXT"), std::string::npos);
}

} // namespace
} // namespace pontix

#endif
