// Two pontix programs on the ports of pontix-bridge, driven with pontixctl as a user would:
// a tree up and down again, replace questions answered on the client's notice pipe, a
// cancelled copy, the other PC stopping during a copy, and the service answering while a
// copy of another client runs.
#include "platform/text_encoding.h"
#include "program_pair.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pontix::test {
namespace {

class PontixCtlEndToEnd : public ProgramPairTest {
protected:
    PontixCtlEndToEnd() : ProgramPairTest("pontixctl-e2e") {}
};

TEST_F(PontixCtlEndToEnd, ATreeGoesUpAndComesBackUnchanged) {
    const fs::path tree = m_pcA.c / "tree";
    WriteFile(tree / "empty.txt", "");
    WriteFile(tree / "one.bin", Pattern(1, 1));
    WriteFile(tree / "Grüße" / "日本.txt", Pattern(70000, 2));
    // Legal on Linux; the other PC sees U+F05C in its place, and it comes back as it was.
    WriteFile(tree / "Grüße" / "back\\slash.txt", Pattern(5000, 4));
    WriteFile(tree / "deep" / "er" / "block.bin", Pattern(8381312 + 17, 3));
    for (int i = 0; i < 20; ++i)
        WriteFile(tree / "many" / ("small-" + std::to_string(i)), Pattern(100 + i * 37, 10 + i));
    fs::create_directories(tree / "nothing-inside");

    std::string said;
    ASSERT_EQ(CtlStatus({"mkdir", "C:\\up"}, &said), 0) << said;
    ASSERT_EQ(CtlStatus({"put", "--quiet", tree.string(), "C:\\up"}, &said), 0) << said;
    EXPECT_EQ(TreeContents(m_pcB.c / "up" / "tree"), TreeContents(tree));
    EXPECT_TRUE(fs::is_directory(m_pcB.c / "up" / "tree" / "nothing-inside"));

    ASSERT_EQ(CtlStatus({"ls", "C:\\up\\tree"}, &said), 0) << said;
    EXPECT_NE(said.find("Grüße"), std::string::npos) << said;

    fs::create_directories(m_pcA.c / "down");
    ASSERT_EQ(CtlStatus({"get", "--quiet", "C:\\up\\tree", (m_pcA.c / "down").string()}, &said), 0)
        << said;
    EXPECT_EQ(TreeContents(m_pcA.c / "down" / "tree"), TreeContents(tree));
}

TEST_F(PontixCtlEndToEnd, ReplaceQuestionsAreAnsweredByTheClient) {
    WriteFile(m_pcA.c / "src" / "a.txt", "new content");
    WriteFile(m_pcB.c / "dst" / "a.txt", "old content");
    std::string said;
    ASSERT_EQ(CtlStatus({"put", "--no", (m_pcA.c / "src" / "a.txt").string(), "C:\\dst"}, &said), 0)
        << said;
    EXPECT_NE(said.find("a.txt"), std::string::npos) << "the question is shown: " << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "dst" / "a.txt"), "old content");

    ASSERT_EQ(CtlStatus({"put", "--yes", (m_pcA.c / "src" / "a.txt").string(), "C:\\dst"}, &said),
              0)
        << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "dst" / "a.txt"), "new content");
}

TEST_F(PontixCtlEndToEnd, ACancelledCopyLeavesTheOldFileAndHeartbeatsAreAnsweredMeanwhile) {
    // About two seconds at the simulated USB 2.0 rate.
    const std::string big = Pattern(100 * 1024 * 1024, 5);
    WriteFile(m_pcA.c / "big.bin", big);
    WriteFile(m_pcB.c / "big.bin", "the old file");

    CtlProcess copy = Ctl({"put", "--yes", (m_pcA.c / "big.bin").string(), "C:\\"});
    ASSERT_TRUE(WaitUntil([&] { return copy.Out().find('%') != std::string::npos; }))
        << copy.Out() << copy.Err();
    // Another client is served while the copy runs.
    std::string said;
    EXPECT_EQ(CtlStatus({"heartbeat"}, &said), 0) << said;

    ASSERT_TRUE(platform::SendTerminationSignal(copy.process->Pid()));
    EXPECT_EQ(copy.Finish(), 1) << copy.Out() << copy.Err();
    EXPECT_EQ(ReadAll(m_pcB.c / "big.bin"), "the old file");
    // No half-written file under any other name either, once pontix has cleaned up.
    EXPECT_TRUE(WaitUntil([&] {
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_pcB.c))
            ++entries;
        return entries == 1;
    }));
}

TEST_F(PontixCtlEndToEnd, TheOtherPcStoppingEndsACopyWithAnError) {
    WriteFile(m_pcA.c / "big.bin", Pattern(100 * 1024 * 1024, 6));
    CtlProcess copy = Ctl({"put", "--yes", (m_pcA.c / "big.bin").string(), "C:\\"});
    ASSERT_TRUE(WaitUntil([&] { return copy.Out().find('%') != std::string::npos; }))
        << copy.Out() << copy.Err();
    ASSERT_TRUE(platform::SendTerminationSignal(m_b->Pid()));
    EXPECT_EQ(copy.Finish(), 1) << copy.Out() << copy.Err();
    // pontix's own message, or pontixctl's when the off-line notice came first.
    const std::string err = copy.Err();
    EXPECT_TRUE(err.find("off-line") != std::string::npos ||
                err.find("off line") != std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(m_pcB.c / "big.bin"));

    // pontix itself learns it too (its link notices a silent bridge within a few seconds).
    std::string said;
    EXPECT_TRUE(WaitUntil(
        [&] {
            return CtlStatus({"status"}, &said) == 0 && said.find("off line") != std::string::npos;
        },
        30))
        << said;
}

// A cancel with nothing to cancel says so and does not fail the next copy; a copy that
// fails shows pontix's reason once, not once from pontix and again from pontixctl.
TEST_F(PontixCtlEndToEnd, CancelWithNothingRunningAndAFailedCopySayWhatHappenedOnce) {
    WriteFile(m_pcA.c / "f.txt", "content");
    WriteFile(m_pcB.c / "afile", "not a folder");
    std::string said;
    EXPECT_NE(CtlStatus({"cancel"}, &said), 0);
    EXPECT_NE(said.find("no copy is running"), std::string::npos) << said;
    ASSERT_EQ(CtlStatus({"put", "--quiet", (m_pcA.c / "f.txt").string(), "C:\\"}, &said), 0)
        << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "f.txt"), "content");

    EXPECT_NE(CtlStatus({"put", "--quiet", (m_pcA.c / "f.txt").string(), "C:\\afile\\sub"}, &said),
              0);
    const size_t first = said.find("fail");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("fail", first + 1), std::string::npos) << said;
    // The failure names the target it could not write (it said Copy to "").
    EXPECT_NE(said.find("Copy to \"C:\\afile\\sub\\f.txt\""), std::string::npos) << said;
}

// What cannot be listed or reached says why: a drive the other PC lacks, a folder that is
// not there or is a file, and, once the other PC is gone, that it is off line (a listing
// used to succeed empty with "0 bytes free").
TEST_F(PontixCtlEndToEnd, UnreachablePathsAndAnOffLinePcAreFailuresThatSayWhy) {
    WriteFile(m_pcA.c / "f.txt", "content");
    WriteFile(m_pcB.c / "afile", "not a folder");
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    const Case online[] = {
        {{"ls", "Q:\\"}, "the other PC has no drive Q:"},
        {{"ls", "C:\\missing\\deeper"}, "C:\\missing: no such file or folder"},
        {{"ls", "C:\\afile"}, "a file, not a folder"},
        {{"put", "--quiet", (m_pcA.c / "f.txt").string(), "Q:\\in"}, "no drive Q:"},
        {{"get", "--quiet", "C:\\nothing.txt", m_pcA.c.string()}, "no such file or folder"},
        // Longer than a request can carry: refused before it is sent (a listing of it used to
        // succeed empty).
        {{"mkdir", "C:\\" + std::string(40000, 'a')}, "File name too long"},
        {{"ls", "C:\\" + std::string(40000, 'a')}, "no such file or folder"},
    };
    std::string said;
    for (const Case& c : online) {
        EXPECT_EQ(CtlStatus(c.words, &said), 1) << c.words[0] << " " << c.words[1].substr(0, 40);
        EXPECT_NE(said.find(c.says), std::string::npos) << said.substr(0, 300);
    }

    // Gone for good: a closing pontix still answers for a moment after its logout.
    ASSERT_TRUE(platform::SendTerminationSignal(m_b->Pid()));
    ASSERT_TRUE(m_b->Wait(30000));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return CtlStatus({"status"}, &said) == 0 && said.find("off line") != std::string::npos;
        },
        30))
        << said;
    const std::vector<std::string> offline[] = {
        {"drives"}, {"ls", "C:\\"}, {"get", "--quiet", "C:\\afile", m_pcA.c.string()}};
    for (const auto& words : offline) {
        EXPECT_EQ(CtlStatus(words, &said), 1) << words[0];
        EXPECT_NE(said.find("the other PC is not on line"), std::string::npos) << said;
    }
}

// 4,000 folders: a walk of them takes the service seconds.
void MakeWideTree(const fs::path& root) {
    for (int i = 0; i < 80; ++i)
        for (int j = 0; j < 50; ++j)
            fs::create_directories(root / ("d" + std::to_string(i)) / ("e" + std::to_string(j)));
}

// A termination signal ends pontix within a few seconds even while its service walks a
// big tree for a client; it used to run on until the walk was done (minutes on a large
// drive).
TEST_F(PontixCtlEndToEnd, ATerminationSignalEndsPontixWhileItsServiceIsBusy) {
    MakeWideTree(m_pcB.c / "big");
    CtlProcess walk = Ctl({"tree", "C:\\big"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(walk.process->ExitCode()) << "the walk ended before the signal";
    ASSERT_TRUE(platform::SendTerminationSignal(m_a->Pid()));
    EXPECT_TRUE(m_a->Wait(15000)) << "pontix still runs 15 s after SIGTERM";
    EXPECT_NE(walk.Finish(30000), 0) << walk.Out() << walk.Err();
}

// PC A traces its pipe service, so that a test sees which requests it is serving.
class PontixCtlServiceTrace : public PontixCtlEndToEnd {
protected:
    void SetUp() override {
        m_pcA.WriteRegistry("\"ShowDebugStringPX2\"=\"Y\"\n");
        PontixCtlEndToEnd::SetUp();
    }
    // Requests that the service has taken up and not yet left.
    long RequestsInService() {
        const std::string trace = ReadAll(m_pcA.trace);
        auto count = [&trace](const std::string& text) {
            long found = 0;
            for (size_t at = trace.find(text); at != std::string::npos;
                 at = trace.find(text, at + text.size()))
                ++found;
            return found;
        };
        return count("ServiceProvider() strCmd: ") - count("ServiceProvider() Leave");
    }
};

// One client's long walk holds up no other client: while it runs, a heartbeat, the status
// and a cancel are answered (they used to wait for the walk to end, or give up).
TEST_F(PontixCtlServiceTrace, OtherClientsAreAnsweredWhileALongWalkRuns) {
    MakeWideTree(m_pcB.c / "big");
    CtlProcess walk = Ctl({"tree", "C:\\big"});
    ASSERT_TRUE(WaitUntil([&] { return RequestsInService() == 1; })) << walk.Err();
    struct Case {
        std::vector<std::string> arguments;
        bool succeeds;
        std::string answer;
    };
    for (const Case& c : {Case{{"heartbeat"}, true, "alive"}, Case{{"status"}, true, "on line"},
                          Case{{"cancel"}, false, "no copy is running"}}) {
        CtlProcess other = Ctl(c.arguments);
        const int status = other.Finish(60000);
        // Each request leaves the service before its reply goes: the walk's is still in it.
        EXPECT_EQ(RequestsInService(), 1) << c.arguments[0] << " was answered after the walk";
        EXPECT_EQ(status == 0, c.succeeds) << status << other.Out() << other.Err();
        EXPECT_NE((other.Out() + other.Err()).find(c.answer), std::string::npos)
            << other.Out() << other.Err();
    }
    ASSERT_EQ(walk.Finish(), 0) << walk.Err();
    EXPECT_EQ(RequestsInService(), 0);
}

TEST_F(PontixCtlEndToEnd, ARegisteredClientHearsThatTheBridgeWasRemoved) {
    CtlProcess listener = Ctl({"listen", "--name", "E2E_Removed", "--timeout", "120"});
    ASSERT_TRUE(WaitUntil([&] { return listener.Out().find("listening on") != std::string::npos; }))
        << listener.Err();

    ASSERT_TRUE(platform::SendTerminationSignal(m_bridge->Pid()));
    ASSERT_TRUE(m_bridge->Wait(15000));
    m_bridge.reset();
    // No bridge: pontix ends, having told the client program first.
    ASSERT_TRUE(m_a->Wait(30000)) << ReadAll(m_pcA.trace);
    EXPECT_EQ(m_a->ExitCode(), 2);
    m_a.reset();
    EXPECT_TRUE(WaitUntil([&] {
        return listener.Out().find("notice: NP_Cmd_Notice_Device_Is_Removed") != std::string::npos;
    })) << listener.Out()
        << ReadAll(m_pcA.trace);
}

// PC B's read-only choice: the one stored by an earlier run, and the command-line switch.
struct ReadOnlyCase {
    const char* name;
    bool storedFlag;
    bool switchGiven;
    bool readOnly;
};

class ReadOnlyExports : public ProgramPairTest, public ::testing::WithParamInterface<ReadOnlyCase> {
protected:
    ReadOnlyExports() : ProgramPairTest("pontixctl-read-only") {}
    void SetUp() override {
        if (GetParam().storedFlag)
            m_pcB.WriteRegistry("", "[Software\\Pontix\\6611\\Pontix]\n"
                                    "\"ReadOnlyFlag\"=dword:00000001\n");
        ProgramPairTest::SetUp();
    }
    std::vector<std::string> ExtraArguments(const Pc& pc) override {
        if (&pc == &m_pcB && GetParam().switchGiven)
            return {"--read-only"};
        return {};
    }
};

TEST_P(ReadOnlyExports, TheOtherPcMayOnlyReadWhenThisRunIsReadOnly) {
    const bool readOnly = GetParam().readOnly;
    WriteFile(m_pcB.c / "kept.txt", "kept");
    WriteFile(m_pcB.c / "old" / "inside.txt", "inside");
    WriteFile(m_pcA.c / "new.txt", "new");
    fs::create_directories(m_pcA.c / "down");

    // Reading works either way.
    std::string said;
    EXPECT_EQ(CtlStatus({"ls", "C:\\"}, &said), 0) << said;
    EXPECT_NE(said.find("kept.txt"), std::string::npos) << said;
    EXPECT_EQ(CtlStatus({"get", "--quiet", "C:\\kept.txt", (m_pcA.c / "down").string()}, &said), 0)
        << said;
    EXPECT_EQ(ReadAll(m_pcA.c / "down" / "kept.txt"), "kept");

    // Changes go through only on a writable run.
    EXPECT_EQ(CtlStatus({"mkdir", "C:\\made"}, &said) != 0, readOnly) << said;
    EXPECT_EQ(fs::exists(m_pcB.c / "made"), !readOnly);
    EXPECT_EQ(
        CtlStatus({"put", "--yes", "--quiet", (m_pcA.c / "new.txt").string(), "C:\\"}, &said) != 0,
        readOnly)
        << said;
    EXPECT_EQ(fs::exists(m_pcB.c / "new.txt"), !readOnly);
    EXPECT_EQ(CtlStatus({"rm", "C:\\kept.txt"}, &said) != 0, readOnly) << said;
    EXPECT_EQ(fs::exists(m_pcB.c / "kept.txt"), readOnly);
    EXPECT_EQ(CtlStatus({"rm", "-r", "C:\\old"}, &said) != 0, readOnly) << said;
    EXPECT_EQ(fs::exists(m_pcB.c / "old" / "inside.txt"), readOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReadOnlyExports,
    ::testing::Values(ReadOnlyCase{"StoredFlagOfAnEarlierRun", true, false, false},
                      ReadOnlyCase{"ReadOnlySwitch", false, true, true}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.name; });

// A big single file shows its progress block by block, both ways (it stood at 0 % until
// the whole file had arrived).
TEST_F(PontixCtlEndToEnd, ABigFileShowsItsProgressAsItsBlocksMove) {
    const std::string big = Pattern(160 * 1024 * 1024, 8); // about 3 s each way
    WriteFile(m_pcA.c / "big.bin", big);
    fs::create_directories(m_pcA.c / "back");
    const auto between = [](const std::string& out) {
        // The percentages of the progress lines ("name  37%  ...", one a second at most).
        std::vector<int> seen;
        for (size_t at = out.find('%'); at != std::string::npos; at = out.find('%', at + 1)) {
            size_t start = at;
            while (start > 0 && std::isdigit(static_cast<unsigned char>(out[start - 1])))
                --start;
            if (start < at)
                seen.push_back(std::stoi(out.substr(start, at - start)));
        }
        return std::any_of(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; });
    };
    std::string said;
    ASSERT_EQ(CtlStatus({"put", (m_pcA.c / "big.bin").string(), "C:\\"}, &said), 0) << said;
    EXPECT_TRUE(between(said)) << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "big.bin"), big);
    ASSERT_EQ(CtlStatus({"get", "C:\\big.bin", (m_pcA.c / "back").string()}, &said), 0) << said;
    EXPECT_TRUE(between(said)) << said;
    EXPECT_EQ(ReadAll(m_pcA.c / "back" / "big.bin"), big);
}

TEST_F(PontixCtlEndToEnd, TreeAndPutFollowNoLink) {
    // The other PC's folder holds a link to itself: its tree is listed once.
    WriteFile(m_pcB.c / "looped" / "file.txt", "once");
    fs::create_directory_symlink(".", m_pcB.c / "looped" / "self");
    CtlProcess tree = Ctl({"tree", "C:\\looped"});
    ASSERT_EQ(tree.Finish(60000), 0) << tree.Out() << tree.Err();
    const std::string listed = tree.Out();
    EXPECT_NE(listed.find("file.txt"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("file.txt"), listed.rfind("file.txt")) << listed;
    std::string said;
    EXPECT_EQ(CtlStatus({"heartbeat"}, &said), 0) << said;

    // A tree put from here with a link to a folder outside the drive sends none of it.
    const fs::path outside = m_dir.path() / "outside";
    WriteFile(outside / "passwd", "not for the other PC");
    WriteFile(m_pcA.c / "linked" / "own.txt", "mine");
    fs::create_directory_symlink(outside, m_pcA.c / "linked" / "etc");
    fs::create_directory_symlink(".", m_pcA.c / "linked" / "loop");
    ASSERT_EQ(CtlStatus({"put", "--quiet", (m_pcA.c / "linked").string(), "C:\\"}, &said), 0)
        << said;
    EXPECT_EQ(TreeContents(m_pcB.c / "linked"),
              (std::map<std::string, std::string>{{"own.txt", "mine"}}));
    EXPECT_FALSE(fs::exists(m_pcB.c / "linked" / "etc"));
    EXPECT_FALSE(fs::exists(m_pcB.c / "linked" / "loop"));
}

// The programs keep their trash in the scratch folder, not in the user's.
class PontixCtlOwnTrash : public PontixCtlEndToEnd {
protected:
    void SetUp() override {
        platform::SetEnv("XDG_DATA_HOME", (m_dir.path() / "data").string());
        PontixCtlEndToEnd::SetUp();
    }
    void TearDown() override {
        PontixCtlEndToEnd::TearDown();
        if (m_savedData)
            platform::SetEnv("XDG_DATA_HOME", *m_savedData);
        else
            platform::UnsetEnv("XDG_DATA_HOME");
    }
    std::optional<std::string> m_savedData = platform::GetEnv("XDG_DATA_HOME");
};

TEST_F(PontixCtlOwnTrash, TheTrashRequestOfAClientProgramNeverTakesADrivesFolder) {
    WriteFile(m_pcB.c / "gone.txt", "goes");
    WriteFile(m_pcB.c / "stays.txt", "stays");
    std::string lines;
    for (const char* path : {"C:\\", "C:\\gone.txt"})
        lines +=
            "<Line><TF>" + platform::HexFromUtf16(platform::Utf16FromAnsi(path)) + "</TF></Line>";
    std::string said;
    ASSERT_EQ(CtlStatus({"raw", "<ZEVMSG><NP_Cmd>NP_Cmd_Move_File_To_Trash</NP_Cmd><T8>" + lines +
                                    "</T8></ZEVMSG>"},
                        &said),
              0)
        << said;
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(m_pcB.c / "gone.txt"); })) << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "stays.txt"), "stays");
}

// A fifo in a tree that goes up is left out, traced and told, not made an empty file on the
// other PC.
TEST_F(PontixCtlEndToEnd, AFifoInATreeIsLeftOutAndTheUserIsTold) {
    const fs::path tree = m_pcA.c / "withfifo";
    WriteFile(tree / "plain.txt", "plain");
    ASSERT_EQ(::mkfifo((tree / "pipe").c_str(), 0600), 0);
    std::string said;
    ASSERT_EQ(CtlStatus({"put", tree.string(), "C:\\"}, &said), 0) << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "withfifo" / "plain.txt"), "plain");
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_pcB.c / "withfifo" / "pipe")));
    EXPECT_NE(said.find("1 special files"), std::string::npos) << said;
    EXPECT_NE(ReadAll(m_pcA.trace).find("has no content to copy"), std::string::npos);
}

} // namespace
} // namespace pontix::test
