// pontixctl mount on two pontix programs and pontix-bridge: the other PC's drives in a real
// FUSE mount, used by the ordinary programs of this PC (cp, rsync, find, ls, stat, mv, rm),
// the other PC going away in the middle of a copy into the mount, and the ways the mount ends.
#include "program_pair.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

bool FuseUsable(std::string& why) {
    if (!fs::exists("/dev/fuse")) {
        why = "/dev/fuse is missing";
        return false;
    }
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (fs::exists(fs::path(folder) / "fusermount3"))
            return true;
    why = "fusermount3 is missing (Debian package fuse3)";
    return false;
}

bool Mounted(const fs::path& folder) {
    const std::string table = ReadAll("/proc/self/mounts");
    return table.find(" " + folder.string() + " ") != std::string::npos;
}

class MountEndToEnd : public ProgramPairTest {
protected:
    MountEndToEnd() : ProgramPairTest("mount-e2e") {
        // pontix copies only between drives: PC A's runtime folder, which holds the mount's
        // cache, is a drive of its own (the default C: = / would hold it too).
        std::ofstream(m_pcA.home / "drives.ini", std::ios::app)
            << "R = " << m_pcA.run.string() << "\n";
    }

    void SetUp() override {
        std::string why;
        if (!FuseUsable(why))
            GTEST_SKIP() << "no FUSE mount possible here: " << why;
        ProgramPairTest::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(m_mnt);
        StartMount({});
    }

    void TearDown() override {
        Unmount();
        ProgramPairTest::TearDown();
    }

    void StartMount(const std::vector<std::string>& options) {
        std::vector<std::string> words = {"mount"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(m_mnt.string());
        m_mount = Ctl(words);
        ASSERT_TRUE(WaitUntil([&] { return Mounted(m_mnt) && fs::exists(m_mnt / "C"); }, 30))
            << m_mount.Out() << m_mount.Err();
    }

    // fusermount3 -u ends the mount; its pontixctl then ends by itself. The exit status, or
    // -1 when nothing was mounted.
    int Unmount() {
        // Also a mount whose pontixctl is gone, which would stay behind unanswered.
        if (Mounted(m_mnt))
            platform::RunForOutput({"fusermount3", "-u", m_mnt.string()}, 30000);
        return m_mount.process ? m_mount.Finish(30000) : -1;
    }

    // Runs a shell command line in the scratch folder; its output and errors go to *said.
    int Shell(const std::string& line, std::string* said = nullptr) {
        static int counter = 0;
        const fs::path out = m_dir.path() / ("sh-" + std::to_string(counter++) + ".out");
        auto process = platform::Process::Start(
            {"/bin/sh", "-c",
             "cd \"$1\" && exec >\"$2\" 2>&1 </dev/null && export LC_ALL=C && " + line, "sh",
             m_dir.path().string(), out.string()});
        if (!process)
            return -2;
        int status = -1;
        if (process->Wait(300000))
            status = process->ExitCode().value_or(-2);
        else {
            process->Kill();
            process->Wait(5000);
        }
        if (said != nullptr)
            *said = ReadAll(out);
        return status;
    }

    // The SHA-256 of every file below a folder, by relative path, one line each.
    std::string Digests(const fs::path& folder) {
        std::string said;
        EXPECT_EQ(Shell("cd '" + folder.string() +
                            "' && find . -type f -exec sha256sum {} + | LC_ALL=C sort",
                        &said),
                  0)
            << said;
        return said;
    }

    void MakeTree(const fs::path& tree) {
        WriteFile(tree / "empty.txt", "");
        WriteFile(tree / "a.txt", "some text\n");
        WriteFile(tree / "Grüße" / "日本.bin", Pattern(70000, 2));
        WriteFile(tree / "deep" / "er" / "block.bin", Pattern(3 * 1024 * 1024 + 17, 3));
        for (int i = 0; i < 20; ++i)
            WriteFile(tree / "many" / ("small-" + std::to_string(i)), Pattern(4096, 10 + i));
        fs::create_directories(tree / "nothing-inside");
    }

    fs::path m_mnt = m_dir.path() / "mnt";
    CtlProcess m_mount;
};

TEST_F(MountEndToEnd, ATreeCopiedInWithCpComesBackOutWithRsyncUnchanged) {
    MakeTree(m_dir.path() / "tree");
    std::string said;
    ASSERT_EQ(Shell("cp -r tree mnt/C/", &said), 0) << said << m_mount.Err();
    EXPECT_EQ(TreeContents(m_pcB.c / "tree"), TreeContents(m_dir.path() / "tree"));
    EXPECT_TRUE(fs::is_directory(m_pcB.c / "tree" / "nothing-inside"));
    // A file made on the other PC itself shows once the listing is older than its life.
    WriteFile(m_pcB.c / "tree" / "made-there.txt", "from the other PC");
    EXPECT_TRUE(WaitUntil([&] { return Shell("test -f mnt/C/tree/made-there.txt") == 0; }, 30));
    fs::remove(m_pcB.c / "tree" / "made-there.txt");
    EXPECT_TRUE(WaitUntil([&] { return Shell("test -f mnt/C/tree/made-there.txt") != 0; }, 30));

    ASSERT_EQ(Shell("rsync -a mnt/C/tree/ back/", &said), 0) << said << m_mount.Err();
    const std::string digests = Digests(m_dir.path() / "tree");
    EXPECT_NE(digests.find("block.bin"), std::string::npos) << digests;
    EXPECT_EQ(Digests(m_dir.path() / "back"), digests);
    EXPECT_TRUE(fs::is_directory(m_dir.path() / "back" / "nothing-inside"));
}

TEST_F(MountEndToEnd, FindLsStatMvAndRmWorkOnTheMount) {
    MakeTree(m_pcB.c / "t");
    std::string said;
    ASSERT_EQ(Shell("find mnt/C/t | LC_ALL=C sort", &said), 0) << said;
    for (const char* path : {"mnt/C/t/Grüße/日本.bin", "mnt/C/t/deep/er/block.bin",
                             "mnt/C/t/many/small-19", "mnt/C/t/nothing-inside"})
        EXPECT_NE(said.find(std::string(path) + "\n"), std::string::npos) << path << "\n" << said;
    ASSERT_EQ(Shell("find mnt/C/t -type f | wc -l", &said), 0);
    EXPECT_EQ(said, "24\n");

    ASSERT_EQ(Shell("ls -l mnt/C/t/deep/er", &said), 0) << said;
    EXPECT_NE(said.find(" 3145745 "), std::string::npos) << said;
    ASSERT_EQ(Shell("stat -c '%s %F' mnt/C/t/a.txt mnt/C/t/many", &said), 0) << said;
    EXPECT_EQ(said, "10 regular file\n0 directory\n");

    // A move into another folder, a folder renamed, a file replaced by a move.
    ASSERT_EQ(Shell("mv mnt/C/t/a.txt mnt/C/t/many/a-moved.txt", &said), 0) << said;
    ASSERT_EQ(Shell("mv mnt/C/t/deep mnt/C/t/shallow", &said), 0) << said;
    ASSERT_EQ(Shell("mv -f mnt/C/t/many/small-1 mnt/C/t/many/small-2", &said), 0) << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "t" / "many" / "a-moved.txt"), "some text\n");
    EXPECT_FALSE(fs::exists(m_pcB.c / "t" / "a.txt"));
    EXPECT_EQ(ReadAll(m_pcB.c / "t" / "shallow" / "er" / "block.bin"),
              Pattern(3 * 1024 * 1024 + 17, 3));
    EXPECT_EQ(ReadAll(m_pcB.c / "t" / "many" / "small-2"), Pattern(4096, 11));
    EXPECT_FALSE(fs::exists(m_pcB.c / "t" / "many" / "small-1"));
    // What the mount shows follows its own changes at once.
    ASSERT_EQ(Shell("ls mnt/C/t", &said), 0) << said;
    EXPECT_EQ(said, "Grüße\nempty.txt\nmany\nnothing-inside\nshallow\n");

    // Writing into the middle of an existing file keeps the rest of it.
    ASSERT_EQ(Shell("printf XY | dd of=mnt/C/t/many/small-3 bs=1 seek=5 conv=notrunc", &said), 0)
        << said;
    std::string expected = Pattern(4096, 13);
    expected.replace(5, 2, "XY");
    EXPECT_EQ(ReadAll(m_pcB.c / "t" / "many" / "small-3"), expected);

    // rsync writes each file under a temporary name and renames it into place.
    ASSERT_EQ(Shell("rsync -rt mnt/C/t/many/ mnt/C/t/synced/", &said), 0) << said << m_mount.Err();
    EXPECT_EQ(TreeContents(m_pcB.c / "t" / "synced"), TreeContents(m_pcB.c / "t" / "many"));

    EXPECT_NE(Shell("rmdir mnt/C/t/many", &said), 0);
    EXPECT_NE(said.find("Directory not empty"), std::string::npos) << said;
    ASSERT_EQ(Shell("rm -r mnt/C/t", &said), 0) << said << m_mount.Err();
    EXPECT_FALSE(fs::exists(m_pcB.c / "t"));
}

// File managers check the free space of the target before they copy into it; it was shown
// as none at all.
TEST_F(MountEndToEnd, TheFreeSpaceOfADriveIsTheOtherPcs) {
    std::string said;
    ASSERT_EQ(Shell("stat -f -c '%a %S' mnt/C/", &said), 0) << said;
    unsigned long long blocks = 0, blockSize = 0;
    ASSERT_EQ(std::sscanf(said.c_str(), "%llu %llu", &blocks, &blockSize), 2) << said;
    const auto real = fs::space(m_pcB.c);
    EXPECT_GT(blocks * blockSize, 0u) << said;
    // The other PC's own figure, give or take what other programs wrote meanwhile.
    EXPECT_LT(blocks * blockSize, real.available + 1024ull * 1024 * 1024) << said;
}

TEST_F(MountEndToEnd, WhatTheOtherPcCannotKeepIsRefused) {
    WriteFile(m_pcB.c / "f.txt", "content");
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"ln -s f.txt mnt/C/link", "Operation not permitted"},
        {"ln mnt/C/f.txt mnt/C/hard", "Operation not permitted"},
        {"chmod 600 mnt/C/f.txt", "Operation not permitted"},
        {"chown 12345 mnt/C/f.txt", "Operation not permitted"},
        {"mkfifo mnt/C/fifo", "Operation not permitted"},
        {"rmdir mnt/C", "Permission denied"},
    };
    std::string said;
    for (const Case& c : cases) {
        EXPECT_NE(Shell(c.line, &said), 0) << c.line;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.line << ": " << said;
    }
    // Unchanged modes and owners are fine: a copy that keeps them works.
    EXPECT_EQ(Shell("chmod 644 mnt/C/f.txt && touch mnt/C/f.txt", &said), 0) << said;
    EXPECT_EQ(ReadAll(m_pcB.c / "f.txt"), "content");
}

// A read-only file of the other PC shows as such and is read like any other (its fetched
// copy used to be opened for writing too, which the copy's read-only mode refused).
TEST_F(MountEndToEnd, AReadOnlyFileOfTheOtherPcIsShownReadOnlyAndCanBeRead) {
    WriteFile(m_pcB.c / "ro.txt", "read me");
    fs::permissions(m_pcB.c / "ro.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string said;
    // Also while a program holds it open.
    ASSERT_EQ(Shell("stat -c %a mnt/C/ro.txt && cat mnt/C/ro.txt && "
                    "(exec 3<mnt/C/ro.txt; echo; stat -c %a mnt/C/ro.txt)",
                    &said),
              0)
        << said << m_mount.Err();
    EXPECT_EQ(said, "444\nread me\n444\n");
}

TEST_F(MountEndToEnd, FilesLargerThanTheCacheLimitAreRefused) {
    ASSERT_EQ(Unmount(), 0) << m_mount.Err();
    StartMount({"--cache-limit", "1M"});
    WriteFile(m_pcB.c / "large.bin", Pattern(1024 * 1024 + 1, 7));
    WriteFile(m_pcB.c / "fits.bin", Pattern(1024 * 1024, 8));
    std::string said;
    EXPECT_NE(Shell("cat mnt/C/large.bin >/dev/null", &said), 0);
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    EXPECT_EQ(Shell("cat mnt/C/fits.bin > got.bin", &said), 0) << said;
    EXPECT_EQ(ReadAll(m_dir.path() / "got.bin"), Pattern(1024 * 1024, 8));

    WriteFile(m_dir.path() / "large.bin", Pattern(1024 * 1024 + 1, 9));
    EXPECT_NE(Shell("cp large.bin mnt/C/written.bin", &said), 0);
    EXPECT_NE(said.find("File too large"), std::string::npos) << said;
}

TEST_F(MountEndToEnd, TheOtherPcGoingAwayDuringACopyFailsTheCopyAndLeavesNoFileThere) {
    // About two seconds at the simulated USB 2.0 rate.
    const std::string big = Pattern(100 * 1024 * 1024, 5);
    WriteFile(m_dir.path() / "big.bin", big);
    const fs::path out = m_dir.path() / "cp.out";
    auto copy = platform::Process::Start({"/bin/sh", "-c", "exec cp \"$1\" \"$2\" >\"$3\" 2>&1",
                                          "sh", (m_dir.path() / "big.bin").string(),
                                          (m_mnt / "C" / "big.bin").string(), out.string()});
    ASSERT_TRUE(copy);
    // A copy still running when an assertion ends the test ends with it.
    struct EndCopy {
        std::optional<platform::Process>& copy;
        ~EndCopy() {
            if (!copy->ExitCode()) {
                copy->Kill();
                copy->Wait(5000);
            }
        }
    } endCopy{copy};
    // The file is sent when cp closes it: pontix on the other PC writes it under a hidden name.
    const bool sending = WaitUntil([&] {
        for (const auto& entry : fs::directory_iterator(m_pcB.c))
            if (entry.path().filename().string().front() == '.')
                return true;
        return false;
    });
    ASSERT_TRUE(sending) << ReadAll(out) << m_mount.Err();
    ASSERT_TRUE(platform::SendTerminationSignal(m_b->Pid()));
    ASSERT_TRUE(copy->Wait(120000));
    EXPECT_NE(copy->ExitCode().value_or(0), 0);
    EXPECT_NE(ReadAll(out).find("Input/output error"), std::string::npos) << ReadAll(out);
    ASSERT_TRUE(m_b->Wait(30000));
    EXPECT_FALSE(fs::exists(m_pcB.c / "big.bin"));

    // While the other PC is away, the mount answers with errors instead of waiting.
    std::string said;
    EXPECT_NE(Shell("ls mnt/C", &said), 0);
    EXPECT_NE(said.find("Input/output error"), std::string::npos) << said << m_mount.Err();

    // Back again: the mount works, and the copy kept in the cache goes over at its next close.
    m_b = StartPc(m_pcB);
    ASSERT_TRUE(m_b);
    ASSERT_TRUE(WaitUntil([&] { return Shell("ls mnt/C", &said) == 0; }, 60))
        << said << m_mount.Err();
    ASSERT_EQ(Shell("touch mnt/C/big.bin", &said), 0) << said << m_mount.Err();
    EXPECT_EQ(ReadAll(m_pcB.c / "big.bin"), big);
    // The user who mounted reads when it went and when it came back.
    const std::string told = m_mount.Err();
    const size_t gone = told.find("the other PC is not on line");
    EXPECT_NE(gone, std::string::npos) << told;
    EXPECT_NE(told.find("the other PC is on line again", gone), std::string::npos) << told;
}

TEST_F(MountEndToEnd, UnmountAndCtrlCEndTheMountAndRemoveItsCache) {
    const fs::path caches = m_pcA.run / "mount";
    const auto cacheCount = [&] {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(caches))
            ++count;
        return count;
    };
    WriteFile(m_pcB.c / "f.txt", "content");
    std::string said;
    ASSERT_EQ(Shell("cat mnt/C/f.txt", &said), 0) << said;
    EXPECT_EQ(said, "content");
    EXPECT_EQ(fs::status(caches / std::to_string(m_mount.process->Pid())).permissions(),
              fs::perms::owner_all);

    EXPECT_EQ(Unmount(), 0) << m_mount.Err();
    EXPECT_FALSE(Mounted(m_mnt));
    EXPECT_EQ(cacheCount(), 0u);

    StartMount({});
    ASSERT_EQ(Shell("kill -INT " + std::to_string(m_mount.process->Pid()), &said), 0) << said;
    EXPECT_EQ(m_mount.Finish(30000), 0) << m_mount.Err();
    EXPECT_FALSE(Mounted(m_mnt));
    EXPECT_EQ(cacheCount(), 0u);
}

} // namespace
} // namespace pontix::test
