// Two pontix programs on the ports of pontix-bridge, driven with pontixctl as a user would:
// a tree up and down again, replace questions answered on the client's notice pipe, a
// cancelled copy, the other PC stopping during a copy, and the service answering while a
// copy of another client runs.
#include "platform/text_encoding.h"
#include "program_pair.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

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

} // namespace
} // namespace pontix::test
