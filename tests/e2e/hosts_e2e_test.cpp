// The hosts end to end: pontix-bridge runs as a child process, and two complete instances in
// this process (application object, link threads, file service, local and remote host, copy
// and delete drivers) sit on its two ports, each with its own drive C:. The copy driver moves
// trees between them as the explorer would.

#include "app/frame_messages.h"
#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "host_pc.h"
#include "hosts/copy_tree.h"
#include "hosts/delete_driver.h"
#include "hosts/host_shared_state.h"
#include "hosts/host_texts.h"
#include "hosts/local_host.h"
#include "hosts/remote_host.h"
#include "link_instance.h"
#include "platform/drive_table.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "platform/text_encoding.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"
#include "sim/bridge_server.h"
#include "support/build_paths.h"
#include "support/headless_interaction.h"
#include "support/samba_server.h"
#include "support/scratch_dir.h"
#include "tree_image.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pontix::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOffLine = "Remote application is off-line.";

bool HasHiddenFile(const fs::path& root) {
    if (!fs::exists(root))
        return false;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().front() == '.')
            return true;
    return false;
}

class HostsE2e : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetEnv("HOME", (dir.path() / "home").string());
        platform::SetEnv("XDG_DATA_HOME", (dir.path() / "home" / "data").string());
        platform::SetEnv("XDG_CONFIG_HOME", (dir.path() / "home" / "config").string());
        fs::create_directories(dir.path() / "home");
        fs::create_directories(dir.path() / "sock");
        bridge = platform::Process::Start(
            {BridgeProgramPath(), "--socket-dir", (dir.path() / "sock").string()});
        ASSERT_TRUE(bridge);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(Socket("control.sock")); }));
        a = std::make_unique<HostPc>(Socket("port-a.sock"), dir.path() / "a", dir.path() / "home");
        b = std::make_unique<HostPc>(Socket("port-b.sock"), dir.path() / "b", dir.path() / "home");
        a->Start();
        b->Start();
        ASSERT_TRUE(WaitFor([&] {
            return a->Client().LoggedIn() && b->Client().LoggedIn() &&
                   !a->Client().RemoteDrives().empty() && !b->Client().RemoteDrives().empty();
        })) << "the login answers did not arrive";
    }
    void TearDown() override {
        a.reset();
        b.reset();
        if (bridge) {
            platform::SendTerminationSignal(bridge->Pid());
            if (!bridge->Wait(10000)) {
                bridge->Kill();
                bridge->Wait(5000);
            }
        }
    }
    std::string Socket(const char* name) const { return (dir.path() / "sock" / name).string(); }

public:
    std::string ControlLine(const std::string& line) {
        std::uint32_t error = 0;
        return sim::SendControl(Socket("control.sock"), line, error);
    }

protected:
    ScratchDir dir{"hosts-e2e"};
    std::optional<platform::Process> bridge;
    std::unique_ptr<HostPc> a, b;
};

// A tree with folders, empty folders, empty files, non-ASCII names and files of more than
// one block.
void MakeTree(const fs::path& root) {
    WriteFile(root / "top.txt", 1234, 1);
    WriteFile(root / "empty.bin", 0, 2);
    WriteFile(root / "big" / "two-blocks.dat", 8'381'313, 3);
    WriteFile(root / "big" / "three-blocks.dat", 2 * 8'381'312 + 77, 4);
    WriteFile(root / "Grüße" / "naïve café.txt", 4097, 5);
    WriteFile(root / "Grüße" / "日本語" / "ファイル.txt", 65'536, 6);
    WriteFile(root / "Grüße" / "日本語" / "nothing", 0, 7);
    fs::create_directories(root / "empty folder");
    fs::create_directories(root / "nested" / "deeper" / "deepest");
    for (int i = 0; i < 40; ++i)
        WriteFile(root / "nested" / ("small" + std::to_string(i)), static_cast<std::size_t>(i * 97),
                  100u + static_cast<std::uint32_t>(i));
}

TEST_F(HostsE2e, CopyTreeUploadsAndDownloadsATreeByteForByteWithTimes) {
    MakeTree(a->Native("tree"));
    WriteFile(a->Native("loose one.txt"), 10, 40);
    WriteFile(a->Native("loose two.bin"), 9'000'000, 41);
    const TreeImage original = ImageOf(a->Native("tree"));
    fs::create_directories(b->Native("in"));

    // Upload: a folder and two files dropped together on the other PC's folder.
    EXPECT_EQ(a->CopyTree({a->Item("tree", kLocalHostTag), a->Item("loose one.txt", kLocalHostTag),
                           a->Item("loose two.bin", kLocalHostTag)},
                          kRemoteHostTag, "C:\\in", false),
              "");
    EXPECT_EQ(ImageOf(b->Native("in/tree")), original);
    for (const char* loose : {"loose one.txt", "loose two.bin"}) {
        EXPECT_EQ(Sha256Of(b->Native(std::string("in/") + loose)), Sha256Of(a->Native(loose)));
        EXPECT_EQ(fs::last_write_time(b->Native(std::string("in/") + loose)),
                  fs::last_write_time(a->Native(loose)));
    }
    EXPECT_TRUE(fs::exists(a->Native("tree/top.txt"))) << "a copy keeps its sources";
    EXPECT_EQ(a->m_copy.Copied().Folders(), 8u);
    EXPECT_EQ(a->m_copy.Copied().Files(), 49u);
    EXPECT_EQ(a->m_copy.Copied().Bytes(), 34290551u);

    // Download: the uploaded tree comes back from the other PC's window, as its explorer
    // selects it there.
    fs::create_directories(a->Native("back"));
    EXPECT_EQ(a->CopyTree(
                  {b->Item("in/tree", kRemoteHostTag), b->Item("in/loose two.bin", kRemoteHostTag)},
                  kLocalHostTag, "C:\\back", false),
              "");
    EXPECT_EQ(ImageOf(a->Native("back/tree")), original);
    EXPECT_EQ(Sha256Of(a->Native("back/loose two.bin")), Sha256Of(a->Native("loose two.bin")));
    EXPECT_EQ(a->m_copy.Copied().Folders(), 8u);
    EXPECT_EQ(a->m_copy.Copied().Files(), 48u);
    EXPECT_EQ(a->m_copy.Copied().Bytes(), 34290541u);
    EXPECT_FALSE(HasHiddenFile(a->Native("back"))) << "no staging file stays behind";
    EXPECT_FALSE(HasHiddenFile(b->Native("in")));
}

// A copied tree's files travel in groups that span folders; a tree with more files than one
// group takes must arrive whole, every folder with its own files.
TEST_F(HostsE2e, ATreeOfManySmallFoldersGoesAndComesBackWholeAcrossSeveralGroups) {
    const int kFolders = 30;
    const int kFilesEach = 40;
    for (int folder = 0; folder < kFolders; ++folder) {
        const fs::path path = a->Native("many") / ("d" + std::to_string(folder));
        for (int file = 0; file < kFilesEach; ++file)
            WriteFile(path / ("f" + std::to_string(file)), static_cast<std::size_t>(file * 31),
                      static_cast<std::uint32_t>(folder * kFilesEach + file));
    }
    fs::create_directories(a->Native("many") / "d7" / "empty");
    const TreeImage original = ImageOf(a->Native("many"));
    fs::create_directories(b->Native("in"));
    EXPECT_EQ(a->CopyTree({a->Item("many", kLocalHostTag)}, kRemoteHostTag, "C:\\in", false), "");
    EXPECT_EQ(ImageOf(b->Native("in/many")), original);
    EXPECT_EQ(a->m_copy.Copied().Files(), static_cast<std::uint64_t>(kFolders * kFilesEach));
    EXPECT_EQ(a->m_copy.Copied().Folders(), static_cast<std::uint64_t>(kFolders + 2));
    EXPECT_FALSE(HasHiddenFile(b->Native("in")));

    fs::create_directories(a->Native("back"));
    EXPECT_EQ(a->CopyTree({b->Item("in/many", kRemoteHostTag)}, kLocalHostTag, "C:\\back", false),
              "");
    EXPECT_EQ(ImageOf(a->Native("back/many")), original);
    EXPECT_EQ(a->m_copy.Copied().Files(), static_cast<std::uint64_t>(kFolders * kFilesEach));
    EXPECT_FALSE(HasHiddenFile(a->Native("back")));
}

TEST_F(HostsE2e, AMoveDeletesTheSourcesOnlyAfterSuccess) {
    MakeTree(a->Native("moving"));
    WriteFile(a->Native("single.txt"), 3000, 9);
    const TreeImage original = ImageOf(a->Native("moving"));
    fs::create_directories(b->Native("dest"));

    // A read-only other PC refuses: nothing arrives and nothing is deleted here.
    b->Server().SetReadOnly(true);
    const std::string refused =
        a->CopyTree({a->Item("moving", kLocalHostTag), a->Item("single.txt", kLocalHostTag)},
                    kRemoteHostTag, "C:\\dest", true);
    EXPECT_EQ(refused, "Remote Host is set to Read Only!");
    EXPECT_EQ(ImageOf(a->Native("moving")), original);
    EXPECT_TRUE(fs::exists(a->Native("single.txt")));
    b->Server().SetReadOnly(false);

    EXPECT_EQ(a->CopyTree({a->Item("moving", kLocalHostTag), a->Item("single.txt", kLocalHostTag)},
                          kRemoteHostTag, "C:\\dest", true),
              "");
    EXPECT_EQ(ImageOf(b->Native("dest/moving")), original);
    EXPECT_TRUE(fs::exists(b->Native("dest/single.txt")));
    EXPECT_FALSE(fs::exists(a->Native("moving")));
    EXPECT_FALSE(fs::exists(a->Native("single.txt")));

    // And back: a move from the other PC deletes its sources there once they are here.
    fs::create_directories(a->Native("home"));
    EXPECT_EQ(a->CopyTree({b->Item("dest/moving", kRemoteHostTag),
                           b->Item("dest/single.txt", kRemoteHostTag)},
                          kLocalHostTag, "C:\\home", true),
              "");
    EXPECT_EQ(ImageOf(a->Native("home/moving")), original);
    EXPECT_TRUE(fs::exists(a->Native("home/single.txt")));
    EXPECT_FALSE(fs::exists(b->Native("dest/moving")));
    EXPECT_FALSE(fs::exists(b->Native("dest/single.txt")));
}

TEST_F(HostsE2e, ARemoteFolderDeleteEndsInTheOtherPcsTrash) {
    WriteFile(b->Native("doomed/inner/keep-me.txt"), 321, 11);
    WriteFile(b->Native("doomed/file.txt"), 5, 12);
    WriteFile(b->Native("lonely.txt"), 5, 13);
    const std::string error = a->m_delete.DeleteSelection(
        {b->Item("doomed", kRemoteHostTag), b->Item("lonely.txt", kRemoteHostTag)},
        *a->m_remoteHost, true);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(fs::exists(b->Native("doomed")));
    EXPECT_FALSE(fs::exists(b->Native("lonely.txt")));
    const fs::path trash = dir.path() / "home" / "data" / "Trash" / "files";
    bool found = false;
    if (fs::exists(trash))
        for (const auto& entry : fs::directory_iterator(trash))
            found = found || fs::exists(entry.path() / "inner" / "keep-me.txt");
    EXPECT_TRUE(found) << "the folder is in the trash with its content";
}

TEST_F(HostsE2e, ReplaceConfirmationsAreAskedForExistingTargetsAndHonoured) {
    struct Case {
        const char* name;
        ConfirmAnswer answer;
        bool replaced;
        const char* error;
    };
    const Case cases[] = {
        {"No keeps the target", ConfirmAnswer::No, false, ""},
        {"Yes replaces it", ConfirmAnswer::Yes, true, ""},
        {"Abort keeps it and ends the copy", ConfirmAnswer::Abort, false, "User Abort !!"},
    };
    for (const bool upload : {true, false}) {
        HostPc& from = upload ? *a : *b;
        HostPc& to = upload ? *b : *a;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (upload ? " (upload)" : " (download)"));
            // A larger target is to be replaced by a smaller source.
            WriteFile(from.Native("src/file.dat"), 1000, 20);
            WriteFile(from.Native("src/other.dat"), 10, 21);
            WriteFile(to.Native("dst/file.dat"), 50'000, 22);
            fs::remove(to.Native("dst/other.dat"));
            a->m_interaction.ClearRecords();
            a->m_interaction.QueueConfirmAnswer(c.answer);
            const std::string tag(upload ? kLocalHostTag : kRemoteHostTag);
            EXPECT_EQ(a->CopyTree({from.Item("src/file.dat", tag), from.Item("src/other.dat", tag)},
                                  upload ? kRemoteHostTag : kLocalHostTag, "C:\\dst", false),
                      c.error);
            std::vector<HeadlessInteraction::Question> replaces;
            for (const auto& question : a->m_interaction.Questions())
                if (question.m_asked == HeadlessInteraction::Asked::Replace)
                    replaces.push_back(question);
            ASSERT_EQ(replaces.size(), 1u) << "asked once, for the existing target only";
            EXPECT_NE(replaces[0].m_text.find("file.dat"), std::string::npos) << replaces[0].m_text;
            EXPECT_EQ(fs::file_size(to.Native("dst/file.dat")), c.replaced ? 1000u : 50'000u);
            if (c.replaced) {
                EXPECT_EQ(Sha256Of(to.Native("dst/file.dat")),
                          Sha256Of(from.Native("src/file.dat")));
            }
            EXPECT_EQ(fs::exists(to.Native("dst/other.dat")), c.answer != ConfirmAnswer::Abort);
            if (c.answer != ConfirmAnswer::Abort) {
                EXPECT_EQ(a->m_copy.Copied().Files(), c.replaced ? 2u : 1u);
                EXPECT_EQ(a->m_copy.Copied().Bytes(), c.replaced ? 1010u : 10u);
            }
            EXPECT_FALSE(HasHiddenFile(to.Native("dst")));
        }
    }
}

TEST_F(HostsE2e, AMoveDeletesOnlyTheSourcesOfWhatArrived) {
    enum class Way { Download, Upload, Local };
    for (const Way way : {Way::Download, Way::Upload, Way::Local}) {
        const std::string src = way == Way::Download ? "down/"
                                : way == Way::Upload ? "up/"
                                                     : "here/";
        SCOPED_TRACE(src);
        HostPc& from = way == Way::Download ? *b : *a;
        HostPc& to = way == Way::Upload ? *b : *a;
        WriteFile(from.Native(src + "mv/go.txt"), 10, 70);
        WriteFile(from.Native(src + "mv/keep.txt"), 11, 71);
        WriteFile(from.Native(src + "mv/whole/w.txt"), 12, 72);
        WriteFile(from.Native(src + "mv/part/kept too.txt"), 13, 73);
        WriteFile(from.Native(src + "mv/part/gone.txt"), 14, 74);
        WriteFile(from.Native(src + "loose/go.txt"), 15, 75);
        WriteFile(from.Native(src + "loose/keep.txt"), 16, 76);
        WriteFile(to.Native("dst/mv/keep.txt"), 1, 77);
        WriteFile(to.Native("dst/mv/part/kept too.txt"), 2, 78);
        WriteFile(to.Native("dst/keep.txt"), 3, 79);
        a->m_interaction.ClearRecords();
        for (int i = 0; i < 3; ++i)
            a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::No);

        const std::string tag(way == Way::Download ? kRemoteHostTag : kLocalHostTag);
        const std::string_view targetTag = way == Way::Upload ? kRemoteHostTag : kLocalHostTag;
        EXPECT_EQ(a->CopyTree({from.Item(src + "mv", tag)}, targetTag, "C:\\dst", true), "");
        EXPECT_EQ(a->CopyTree({from.Item(src + "loose/go.txt", tag),
                               from.Item(src + "loose/keep.txt", tag)},
                              targetTag, "C:\\dst", true),
                  "");
        EXPECT_EQ(a->m_interaction.Questions().size(), 3u);
        // Everything not kept arrived; the kept targets are as they were.
        for (const char* arrived : {"mv/go.txt", "mv/whole/w.txt", "mv/part/gone.txt", "go.txt"})
            EXPECT_TRUE(fs::exists(to.Native(std::string("dst/") + arrived))) << arrived;
        EXPECT_EQ(fs::file_size(to.Native("dst/mv/keep.txt")), 1u);
        EXPECT_EQ(fs::file_size(to.Native("dst/mv/part/kept too.txt")), 2u);
        EXPECT_EQ(fs::file_size(to.Native("dst/keep.txt")), 3u);
        // The sources of the kept files stay with their folders, and nothing else.
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(from.Native(src)))
            left.push_back(fs::relative(entry.path(), from.Native(src)).generic_string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"loose", "loose/keep.txt", "mv", "mv/keep.txt",
                                                  "mv/part", "mv/part/kept too.txt"}));
        fs::remove_all(to.Native("dst"));
    }
}

TEST_F(HostsE2e, ReplaceQuestionsShowTheTargetsSizeTimeAndReadOnlyState) {
    // A sparse target of more than 4 GiB: its size must not lose the high bits.
    const std::uintmax_t large = 5ull << 30;
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        HostPc& from = upload ? *a : *b;
        HostPc& to = upload ? *b : *a;
        WriteFile(from.Native("src/big.dat"), 1000, 80);
        WriteFile(from.Native("src/ro.dat"), 1000, 81);
        WriteFile(to.Native("dst/big.dat"), 0, 82);
        fs::resize_file(to.Native("dst/big.dat"), large);
        // 2021-03-04 12:00 UTC.
        fs::last_write_time(to.Native("dst/big.dat"),
                            fs::file_time_type::clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(1'614'859'200))));
        WriteFile(to.Native("dst/ro.dat"), 7, 83);
        fs::permissions(to.Native("dst/ro.dat"),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        a->m_interaction.ClearRecords();
        a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::No);
        a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::No);
        const std::string tag(upload ? kLocalHostTag : kRemoteHostTag);
        EXPECT_EQ(a->CopyTree({from.Item("src/big.dat", tag), from.Item("src/ro.dat", tag)},
                              upload ? kRemoteHostTag : kLocalHostTag, "C:\\dst", false),
                  "");
        const auto questions = a->m_interaction.Questions();
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_EQ(questions[0].m_kind, ConfirmKind::ReplaceExisting);
        EXPECT_NE(questions[0].m_text.find("Size: 5,242,880 KB Last write time: 2021"),
                  std::string::npos)
            << questions[0].m_text;
        EXPECT_EQ(questions[1].m_kind, ConfirmKind::ReplaceReadOnly) << questions[1].m_text;
        EXPECT_EQ(fs::file_size(to.Native("dst/big.dat")), large);
        fs::remove(to.Native("dst/big.dat"));
        fs::remove(to.Native("dst/ro.dat"));
    }
}

// Copies a 48 MB file slowly between the PCs and interrupts the copy once the target's
// staged part exists.
struct Interrupted {
    std::string m_result;
    bool m_started = false;
};

class InterruptedCopy {
public:
    InterruptedCopy(HostsE2e& test, bool upload) : m_test(test), m_upload(upload) {}

    Interrupted Run(HostPc& a, HostPc& b, const std::function<void()>& interrupt) {
        HostPc& from = m_upload ? a : b;
        m_to = m_upload ? &b : &a;
        WriteFile(from.Native("out/large.dat"), 48'000'000, m_upload ? 30 : 31);
        fs::create_directories(m_to->Native("in"));
        Interrupted outcome;
        // Slow enough that the interruption falls into the transfer.
        EXPECT_EQ(m_test.ControlLine("rate 4000000"), "OK");
        std::string result = "not finished";
        std::thread copy([&] {
            result =
                a.CopyTree({from.Item("out/large.dat", m_upload ? kLocalHostTag : kRemoteHostTag)},
                           m_upload ? kRemoteHostTag : kLocalHostTag, "C:\\in", false);
        });
        outcome.m_started = WaitFor([&] { return HasHiddenFile(m_to->Native("in")); });
        interrupt();
        copy.join();
        m_test.ControlLine("rate unlimited");
        outcome.m_result = result;
        return outcome;
    }
    // Neither the target's name nor a staged part stays.
    bool TargetClean() const {
        return !fs::exists(m_to->Native("in/large.dat")) &&
               WaitFor([&] { return !HasHiddenFile(m_to->Native("in")); });
    }

private:
    HostsE2e& m_test;
    bool m_upload;
    HostPc* m_to = nullptr;
};

// One cut per test: each starts with a fresh link.
void ExpectCutEndsCopyOffLine(HostsE2e& test, HostPc& a, HostPc& b, bool upload) {
    InterruptedCopy copy(test, upload);
    const Interrupted outcome = copy.Run(a, b, [&] { test.ControlLine("unplug B 3000"); });
    ASSERT_TRUE(outcome.m_started) << "the transfer never began";
    EXPECT_EQ(outcome.m_result, kOffLine);
    EXPECT_TRUE(copy.TargetClean());
}

TEST_F(HostsE2e, ALinkCutDuringADownloadEndsItOffLineWithoutAPartialFile) {
    ExpectCutEndsCopyOffLine(*this, *a, *b, false);
}

TEST_F(HostsE2e, ALinkCutDuringAnUploadEndsItOffLineWithoutAPartialFile) {
    ExpectCutEndsCopyOffLine(*this, *a, *b, true);
}

TEST_F(HostsE2e, AnAbortDuringACopyEndsItAndTheLinkGoesOn) {
    for (const bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        InterruptedCopy copy(*this, upload);
        // The progress dialog's Abort.
        const Interrupted outcome = copy.Run(*a, *b, [&] { a->m_hostShared.m_abort = true; });
        ASSERT_TRUE(outcome.m_started) << "the transfer never began";
        EXPECT_EQ(outcome.m_result, "User Abort !!");
        EXPECT_FALSE(a->m_hostShared.m_abort) << "the abort ends exactly one transfer";
        EXPECT_TRUE(copy.TargetClean());
    }
    WriteFile(b->Native("out/small.dat"), 100, 32);
    EXPECT_EQ(
        a->CopyTree({b->Item("out/small.dat", kRemoteHostTag)}, kLocalHostTag, "C:\\in", false),
        "");
    EXPECT_EQ(Sha256Of(a->Native("in/small.dat")), Sha256Of(b->Native("out/small.dat")));
}

bool IsReadOnly(const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
}

void MakeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST_F(HostsE2e, AReadOnlyTargetStaysAsItWasWhenItsReplaceIsCancelled) {
    // Upload: the copy is aborted once its data flows.
    WriteFile(b->Native("in/large.dat"), 100, 90);
    MakeReadOnly(b->Native("in/large.dat"));
    const std::string before = Sha256Of(b->Native("in/large.dat"));
    a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::Yes);
    InterruptedCopy copy(*this, true);
    const Interrupted outcome = copy.Run(*a, *b, [&] { a->m_hostShared.m_abort = true; });
    ASSERT_TRUE(outcome.m_started) << "the transfer never began";
    EXPECT_EQ(outcome.m_result, "User Abort !!");
    EXPECT_TRUE(WaitFor([&] { return !HasHiddenFile(b->Native("in")); }));
    EXPECT_EQ(Sha256Of(b->Native("in/large.dat")), before);
    EXPECT_TRUE(IsReadOnly(b->Native("in/large.dat")));

    // A copy on this PC, cancelled in its second block.
    WriteFile(a->Native("here/src/large.dat"), 3 * CLocalHost::kCopyBlockBytes, 91);
    WriteFile(a->Native("here/dst/large.dat"), 100, 92);
    MakeReadOnly(a->Native("here/dst/large.dat"));
    a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::Yes);
    a->m_interaction.RequestCancelAfter(1);
    EXPECT_EQ(a->CopyTree({a->Item("here/src/large.dat", kLocalHostTag)}, kLocalHostTag,
                          "C:\\here\\dst", false),
              "User Abort !!");
    a->m_interaction.RequestCancelAfter(std::nullopt);
    EXPECT_EQ(fs::file_size(a->Native("here/dst/large.dat")), 100u);
    EXPECT_TRUE(IsReadOnly(a->Native("here/dst/large.dat")));
    EXPECT_FALSE(HasHiddenFile(a->Native("here/dst")));
}

TEST_F(HostsE2e, TheRemoteHostListsMakesRenamesAndDeletesOnTheOtherPc) {
    CRemoteHost& remote = *a->m_remoteHost;
    const auto drives = remote.GetDriveList();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].m_name, "C:");
    EXPECT_EQ(drives[0].m_wideName, u"C:");
    EXPECT_EQ(drives[0].m_driveType, 3u) << "fixed";

    WriteFile(b->Native("list/b"), 1536, 50);
    WriteFile(b->Native("list/A"), 1, 51);
    WriteFile(b->Native("list/c"), 0, 52);
    fs::create_directories(b->Native("list/Z"));
    fs::create_directories(b->Native("list/y"));
    const FileList listing = remote.GetFileList("C:\\list", u"", true);
    ASSERT_EQ(listing.m_outcome, ListOutcome::Listed);
    std::vector<std::string> names;
    for (const CFileItem& item : listing.m_items)
        names.push_back(item.m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"y", "Z", "A", "b", "c"}));
    EXPECT_EQ(listing.m_items[3].m_sizeText, "1.500 KB");
    EXPECT_TRUE(listing.m_items[0].m_isFolder);

    // A folder that is not there fails, and says so when asked to.
    const FileList missing = remote.GetFileList("C:\\no such folder", u"", true);
    EXPECT_EQ(missing.m_outcome, ListOutcome::Failed);
    const auto asked = a->m_interaction.Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].m_text,
              " C:\\no such folder : " +
                  HostTexts(a->m_texts, a->m_hostShared, a->m_trace).GetSystemErrorText(3));
    EXPECT_EQ(remote.GetFileList("C:\\no such folder", u"", false).m_outcome, ListOutcome::Failed);
    EXPECT_EQ(a->m_interaction.Questions().size(), 1u) << "no message unless asked for";

    EXPECT_EQ(remote.MakeDirectory("C:\\list\\new\\deeper", u""), "");
    EXPECT_TRUE(fs::is_directory(b->Native("list/new/deeper")));
    EXPECT_EQ(remote.RenameW(u"C:\\list\\A", u"C:\\list\\renamed"), "");
    EXPECT_TRUE(fs::exists(b->Native("list/renamed")));
    EXPECT_EQ(remote.RenameW(u"C:\\list\\b", u"C:\\list\\c"),
              "Rename \"b\" to \"c\" with error! \r\nReason: Target is existed!");
    EXPECT_EQ(platform::AnsiFromUtf16(a->m_hostShared.ErrorDesc()),
              "Rename \"b\" to \"c\" with error! \r\nReason: Target is existed!")
        << "where the pipe service reads it";
    bool folderMayGo = true;
    EXPECT_EQ(remote.DeleteOneFile("C:\\list\\b", u"", folderMayGo), "");
    EXPECT_FALSE(fs::exists(b->Native("list/b")));

    // Read-only: the other PC refuses every change with its own text.
    b->Server().SetReadOnly(true);
    EXPECT_EQ(remote.DeleteOneFile("C:\\list\\c", u"", folderMayGo),
              "Delete \"C:\\list\\c\" fail, reason: Remote Host is set to Read Only!");
    EXPECT_TRUE(fs::exists(b->Native("list/c")));
}

TEST_F(HostsE2e, ADownloadWhoseFilesAreAllKeptSendsNothing) {
    WriteFile(b->Native("src/one"), 10, 60);
    WriteFile(b->Native("src/two"), 20, 61);
    WriteFile(a->Native("dst/one"), 5, 62);
    WriteFile(a->Native("dst/two"), 6, 63);
    a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::No);
    a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::No);
    const auto before = a->Client().FilesCompleted();
    EXPECT_EQ(a->CopyTree({b->Item("src/one", kRemoteHostTag), b->Item("src/two", kRemoteHostTag)},
                          kLocalHostTag, "C:\\dst", false),
              "");
    EXPECT_EQ(a->Client().FilesCompleted(), before);
    EXPECT_EQ(fs::file_size(a->Native("dst/one")), 5u);
    EXPECT_EQ(fs::file_size(a->Native("dst/two")), 6u);

    // Yes to all answers for the rest of the transfer.
    a->m_interaction.ClearRecords();
    a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::YesToAll);
    EXPECT_EQ(a->CopyTree({b->Item("src/one", kRemoteHostTag), b->Item("src/two", kRemoteHostTag)},
                          kLocalHostTag, "C:\\dst", false),
              "");
    EXPECT_EQ(a->m_interaction.Questions().size(), 1u);
    EXPECT_EQ(fs::file_size(a->Native("dst/one")), 10u);
    EXPECT_EQ(fs::file_size(a->Native("dst/two")), 20u);
    EXPECT_FALSE(a->m_hostShared.m_yesToAll) << "the answer lasts one transfer";
}

// Every path below a folder, links as they are (never followed), "/" after folders.
std::set<std::string> PathsBelow(const fs::path& root) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        paths.insert(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
    }
    return paths;
}

TEST_F(HostsE2e, LinksThatLeadOutOfTheDriveTakeTheOtherPcNowhere) {
    const fs::path outside = dir.path() / "outside";
    WriteFile(outside / "secret.txt", 77, 70);
    WriteFile(b->Native("real/f.txt"), 55, 71);
    fs::create_directory_symlink(outside, b->Native("escape"));
    fs::create_symlink(outside / "secret.txt", b->Native("secret.txt"));
    fs::create_directory_symlink(b->Native("real"), b->Native("inner"));
    fs::create_symlink("real/f.txt", b->Native("alias.txt"));
    CRemoteHost& remote = *a->m_remoteHost;

    // The other PC refuses with "access denied", which shows as a folder with nothing in it.
    EXPECT_TRUE(remote.GetFileList("C:\\escape", u"", false).m_items.empty());
    EXPECT_TRUE(remote.GetFileList("C:\\escape\\", u"", false).m_items.empty());
    EXPECT_EQ(a->Client().LastError().m_error, 5u);
    const FileList top = remote.GetFileList("C:\\", u"", false);
    ASSERT_EQ(top.m_outcome, ListOutcome::Listed);
    std::set<std::string> names;
    for (const CFileItem& item : top.m_items)
        names.insert(item.m_name);
    EXPECT_EQ(names, (std::set<std::string>{"alias.txt", "inner", "real"}))
        << "links out of the drive are not shown";
    // Links that stay inside the drive lead where they point.
    const FileList inner = remote.GetFileList("C:\\inner", u"", false);
    ASSERT_EQ(inner.m_outcome, ListOutcome::Listed);
    ASSERT_EQ(inner.m_items.size(), 1u);
    EXPECT_EQ(inner.m_items[0].m_name, "f.txt");

    // Fetching through a link: inside the drive it works, out of it nothing comes.
    fs::create_directories(a->Native("in"));
    CSelItem secret = b->Item("secret.txt", kRemoteHostTag);
    CSelItem escaped = b->Item("escape/secret.txt", kRemoteHostTag);
    EXPECT_NE(a->CopyTree({secret}, kLocalHostTag, "C:\\in", false), "");
    EXPECT_NE(a->CopyTree({escaped}, kLocalHostTag, "C:\\in", false), "");
    EXPECT_FALSE(fs::exists(a->Native("in/secret.txt")));
    EXPECT_EQ(a->CopyTree({b->Item("alias.txt", kRemoteHostTag)}, kLocalHostTag, "C:\\in", false),
              "");
    EXPECT_EQ(Sha256Of(a->Native("in/alias.txt")), Sha256Of(b->Native("real/f.txt")));

    // Nor does anything get written or made out there.
    WriteFile(a->Native("up.txt"), 10, 72);
    EXPECT_NE(a->CopyTree({a->Item("up.txt", kLocalHostTag)}, kRemoteHostTag, "C:\\escape", false),
              "");
    EXPECT_NE(remote.MakeDirectory("C:\\escape\\made", u""), "");
    EXPECT_NE(remote.RenameW(u"C:\\real\\f.txt", u"C:\\escape\\f.txt"), "");
    bool folderMayGo = true;
    EXPECT_NE(remote.DeleteOneFile("C:\\escape\\secret.txt", u"", folderMayGo), "");
    EXPECT_EQ(PathsBelow(outside), (std::set<std::string>{"secret.txt"}));
    EXPECT_TRUE(fs::exists(b->Native("real/f.txt")));
}

// A tree with links of every kind: to a file inside it, to a file and to a folder outside the
// drive, to the tree itself and to its parent.
void MakeLinkedTree(const fs::path& root, const fs::path& outside) {
    WriteFile(root / "file.txt", 300, 80);
    WriteFile(root / "sub" / "inner.txt", 400, 81);
    fs::create_symlink("sub/inner.txt", root / "alias.txt");
    fs::create_symlink(outside / "secret.txt", root / "secret.txt");
    fs::create_directory_symlink(outside, root / "etc");
    fs::create_directory_symlink(".", root / "sub" / "loop");
    fs::create_directory_symlink("..", root / "up");
}

TEST_F(HostsE2e, TreeCopiesTakeLinkedFilesInsideTheDriveAndFollowNoFolderLink) {
    const fs::path outside = dir.path() / "outside";
    WriteFile(outside / "secret.txt", 77, 82);
    WriteFile(outside / "passwd", 88, 83);
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        HostPc& from = upload ? *a : *b;
        HostPc& to = upload ? *b : *a;
        const std::string tree = upload ? "up-tree" : "down-tree";
        MakeLinkedTree(from.Native(tree), outside);
        fs::create_directory_symlink(from.Native(tree + "/sub"), from.Native(tree + "-link"));
        fs::create_directories(to.Native("in"));
        const std::string tag(upload ? kLocalHostTag : kRemoteHostTag);
        // A selected link to a folder is not followed either; it is listed as one.
        CSelItem link = from.Item(tree + "-link", tag);
        link.m_attributes = platform::attr::kDirectory | platform::attr::kReparsePoint;
        EXPECT_EQ(a->CopyTree({from.Item(tree, tag), link}, upload ? kRemoteHostTag : kLocalHostTag,
                              "C:\\in", false),
                  "");
        EXPECT_FALSE(fs::exists(to.Native("in/" + tree + "-link")));
        EXPECT_EQ(PathsBelow(to.Native("in/" + tree)),
                  (std::set<std::string>{"file.txt", "sub/", "sub/inner.txt", "alias.txt"}));
        EXPECT_FALSE(fs::is_symlink(to.Native("in/" + tree + "/alias.txt")));
        EXPECT_EQ(Sha256Of(to.Native("in/" + tree + "/alias.txt")),
                  Sha256Of(from.Native(tree + "/sub/inner.txt")));
    }
    EXPECT_EQ(PathsBelow(outside), (std::set<std::string>{"secret.txt", "passwd"}));
}

TEST_F(HostsE2e, AMoveOrADeleteNeverDeletesThroughALink) {
    WriteFile(a->Native("keep/precious.txt"), 99, 90);
    WriteFile(a->Native("moving/file.txt"), 10, 91);
    fs::create_directory_symlink(a->Native("keep"), a->Native("moving/linked"));
    fs::create_directory_symlink(a->Native("keep"), a->Native("toplink"));
    fs::create_directories(b->Native("dest"));

    EXPECT_EQ(a->CopyTree({a->Item("moving", kLocalHostTag), a->Item("toplink", kLocalHostTag)},
                          kRemoteHostTag, "C:\\dest", true),
              "");
    EXPECT_EQ(PathsBelow(b->Native("dest")), (std::set<std::string>{"moving/", "moving/file.txt"}));
    EXPECT_TRUE(fs::exists(a->Native("keep/precious.txt")));
    EXPECT_EQ(PathsBelow(a->Native("moving")), (std::set<std::string>{"linked"}))
        << "the folder that kept the link stays, with it";
    EXPECT_TRUE(fs::is_symlink(a->Native("toplink")));

    // The same on this PC alone.
    fs::create_directories(a->Native("here"));
    EXPECT_EQ(a->CopyTree({a->Item("moving", kLocalHostTag), a->Item("toplink", kLocalHostTag)},
                          kLocalHostTag, "C:\\here", true),
              "");
    EXPECT_TRUE(fs::exists(a->Native("keep/precious.txt")));
    EXPECT_TRUE(fs::is_symlink(a->Native("moving/linked")));
    EXPECT_FALSE(fs::exists(a->Native("here/toplink")));

    // Deleting a link to a folder deletes the link alone.
    const std::string error = a->m_delete.DeleteSelection(
        {a->Item("toplink", kLocalHostTag), a->Item("moving", kLocalHostTag)}, a->m_localHost,
        false);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(fs::exists(a->Native("toplink")) || fs::is_symlink(a->Native("toplink")));
    EXPECT_FALSE(fs::exists(a->Native("moving")));
    EXPECT_TRUE(fs::exists(a->Native("keep/precious.txt")));
}

TEST_F(HostsE2e, ADrivesFolderIsNeverDeletedForTheOtherPc) {
    WriteFile(b->Native("sub/file.txt"), 5, 95);
    fs::create_directory_symlink(b->Native(""), b->Native("rootlink"));
    CRemoteHost& remote = *a->m_remoteHost;
    for (const char* path : {"C:\\", "C:", "C:\\.", "C:\\sub\\..", "D:\\"}) {
        SCOPED_TRACE(path);
        bool folderMayGo = true;
        EXPECT_NE(remote.DeleteChildTree(path, u"", folderMayGo), "");
        EXPECT_NE(remote.DeleteOneFile(path, u"", folderMayGo), "");
        EXPECT_TRUE(fs::exists(b->Native("sub/file.txt")));
        EXPECT_TRUE(fs::is_directory(dir.path() / "home"));
    }
    // A link to the drive's folder is only a link: it goes, the drive stays.
    bool folderMayGo = true;
    EXPECT_EQ(remote.DeleteChildTree("C:\\rootlink", u"", folderMayGo), "");
    EXPECT_FALSE(fs::is_symlink(b->Native("rootlink")));
    EXPECT_TRUE(fs::exists(b->Native("sub/file.txt")));
}

TEST_F(HostsE2e, AMoveLeavesADrivesFolderInPlace) {
    // E: is a folder inside C:.
    WriteFile(a->Native("nested/file.txt"), 10, 100);
    std::ofstream(a->m_folder / "cfg" / "drives.ini", std::ios::app)
        << "E = " << a->Native("nested").string() << "\n";
    ASSERT_TRUE(a->m_drives.Entry('E'));
    fs::create_directories(b->Native("dest"));
    EXPECT_NE(a->CopyTree({a->Item("nested", kLocalHostTag)}, kRemoteHostTag, "C:\\dest", true), "")
        << "the folder that stays is reported";
    EXPECT_TRUE(fs::exists(b->Native("dest/nested/file.txt")));
    EXPECT_TRUE(fs::is_directory(a->Native("nested")));
}

TEST_F(HostsE2e, WhereNoTrashCanBeMadeADeleteDeletesForGood) {
    // The trash folder would have to be made below a file.
    WriteFile(dir.path() / "blocker", 1, 96);
    platform::SetEnv("XDG_DATA_HOME", (dir.path() / "blocker" / "data").string());
    const fs::path trace = dir.path() / "b-trace.log";
    b->m_trace.SetFile(trace.string());
    b->m_trace.SetSwitch(TraceChannel::General, true);
    const fs::path outside = dir.path() / "outside";
    WriteFile(outside / "secret.txt", 77, 97);
    WriteFile(b->Native("doomed/inner/file.txt"), 5, 98);
    fs::create_directory_symlink(outside, b->Native("doomed/inner/escape"));
    WriteFile(b->Native("lonely.txt"), 5, 99);

    const std::string error = a->m_delete.DeleteSelection(
        {b->Item("doomed", kRemoteHostTag), b->Item("lonely.txt", kRemoteHostTag)},
        *a->m_remoteHost, true);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(fs::exists(b->Native("doomed")));
    EXPECT_FALSE(fs::exists(b->Native("lonely.txt")));
    EXPECT_TRUE(fs::exists(outside / "secret.txt")) << "the link went, not what it points at";
    std::ifstream in(trace);
    const std::string traced((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(traced.find("no trash for C:\\doomed: deleted for good"), std::string::npos)
        << traced;
}

// A share that this PC reaches (a real Samba server on 127.0.0.1) is a folder like any other
// for the copies between the two PCs; the other PC cannot reach it through this one.
class ShareE2e : public HostsE2e {
protected:
    void SetUp() override {
        HostsE2e::SetUp();
        if (HasFatalFailure())
            return;
        std::string why;
        server = SambaServer::Start(why);
        if (!server)
            GTEST_SKIP() << why;
        share = "\\\\" + server->Server() + "\\pub";
    }
    void TearDown() override {
        server.reset();
        HostsE2e::TearDown();
    }

    // An item of the share ("dir/name" below it) as this PC's explorer selects it.
    CSelItem ShareItem(const std::string& relative) const {
        CSelItem item;
        item.m_hostTag = std::string(kLocalHostTag);
        item.m_path = share + "\\" + relative;
        std::replace(item.m_path.begin(), item.m_path.end(), '/', '\\');
        item.m_widePath = Wide(item.m_path);
        const fs::path native = server->Pub() / relative;
        item.m_type = fs::is_directory(native) ? "D" : "F";
        if (item.m_type == "F")
            item.m_size = fs::file_size(native);
        return item;
    }

    std::unique_ptr<SambaServer> server;
    std::string share;
};

// A small tree with nested and empty folders, an empty file, a non-ASCII name and a file of
// more than one block.
void MakeShareTree(const fs::path& root) {
    WriteFile(root / "top.txt", 1234, 51);
    WriteFile(root / "empty.bin", 0, 52);
    WriteFile(root / "big" / "two-blocks.dat", 8'381'313, 53);
    WriteFile(root / "Grüße" / "naïve café.txt", 4097, 54);
    WriteFile(root / "nested" / "deeper" / "deepest.txt", 65'536, 55);
    for (int i = 0; i < 5; ++i)
        WriteFile(root / "nested" / ("small" + std::to_string(i)), static_cast<std::size_t>(i * 97),
                  60u + static_cast<std::uint32_t>(i));
    fs::create_directories(root / "empty folder");
}

TEST_F(ShareE2e, FilesOfAShareGoToTheOtherPcAndBackIntoTheShare) {
    WriteFile(server->Pub() / "report.bin", 9'000'000, 77); // more than one block
    WriteFile(server->Pub() / "note.txt", 1000, 78);
    fs::create_directories(b->Native("in"));

    EXPECT_EQ(a->CopyTree({ShareItem("report.bin"), ShareItem("note.txt")}, kRemoteHostTag,
                          "C:\\in", false),
              "");
    for (const char* name : {"report.bin", "note.txt"})
        EXPECT_EQ(Sha256Of(b->Native(std::string("in/") + name)), Sha256Of(server->Pub() / name));

    fs::create_directories(server->Pub() / "back");
    EXPECT_EQ(a->CopyTree({b->Item("in/report.bin", kRemoteHostTag),
                           b->Item("in/note.txt", kRemoteHostTag)},
                          kLocalHostTag, share + "\\back", false),
              "");
    for (const char* name : {"report.bin", "note.txt"})
        EXPECT_EQ(Sha256Of(server->Pub() / "back" / name), Sha256Of(server->Pub() / name));
    EXPECT_FALSE(HasHiddenFile(server->Pub() / "back")) << "no staging file stays behind";

    // The other PC asks this one for the share's file: nothing comes.
    CSelItem asked;
    asked.m_hostTag = std::string(kRemoteHostTag);
    asked.m_path = share + "\\note.txt";
    asked.m_widePath = Wide(asked.m_path);
    asked.m_size = 1000;
    fs::create_directories(b->Native("taken"));
    EXPECT_NE(b->CopyTree({asked}, kLocalHostTag, "C:\\taken", false), "");
    EXPECT_FALSE(fs::exists(b->Native("taken/note.txt")));
}

TEST_F(ShareE2e, AFolderTreeOfAShareGoesToTheOtherPcAndATreeComesBackIntoTheShare) {
    MakeShareTree(server->Pub() / "tree");
    const TreeImage original = ImageOf(server->Pub() / "tree");
    fs::create_directories(b->Native("in"));

    EXPECT_EQ(a->CopyTree({ShareItem("tree")}, kRemoteHostTag, "C:\\in", false), "");
    EXPECT_EQ(ImageOf(b->Native("in/tree")), original);
    EXPECT_EQ(a->m_copy.Copied().Folders(), 6u);
    EXPECT_EQ(a->m_copy.Copied().Files(), 10u);
    EXPECT_TRUE(fs::exists(server->Pub() / "tree" / "top.txt")) << "a copy keeps its sources";

    fs::create_directories(server->Pub() / "back");
    EXPECT_EQ(
        a->CopyTree({b->Item("in/tree", kRemoteHostTag)}, kLocalHostTag, share + "\\back", false),
        "");
    EXPECT_EQ(ImageOf(server->Pub() / "back" / "tree"), original);
    EXPECT_EQ(a->m_copy.Copied().Folders(), 6u);
    EXPECT_EQ(a->m_copy.Copied().Files(), 10u);
    EXPECT_FALSE(HasHiddenFile(server->Pub())) << "no staging file stays behind";
    EXPECT_FALSE(HasHiddenFile(b->Native("in")));
}

TEST_F(ShareE2e, MovesBetweenAShareAndTheOtherPcTakeTheSourcesAway) {
    MakeShareTree(server->Pub() / "tree");
    WriteFile(server->Pub() / "loose.txt", 300, 90);
    const TreeImage original = ImageOf(server->Pub() / "tree");
    fs::create_directories(b->Native("in"));

    EXPECT_EQ(
        a->CopyTree({ShareItem("tree"), ShareItem("loose.txt")}, kRemoteHostTag, "C:\\in", true),
        "");
    EXPECT_EQ(ImageOf(b->Native("in/tree")), original);
    EXPECT_TRUE(fs::exists(b->Native("in/loose.txt")));
    EXPECT_FALSE(fs::exists(server->Pub() / "tree"));
    EXPECT_FALSE(fs::exists(server->Pub() / "loose.txt"));

    fs::create_directories(server->Pub() / "back");
    EXPECT_EQ(
        a->CopyTree({b->Item("in/tree", kRemoteHostTag)}, kLocalHostTag, share + "\\back", true),
        "");
    EXPECT_EQ(ImageOf(server->Pub() / "back" / "tree"), original);
    EXPECT_FALSE(fs::exists(b->Native("in/tree")));
}

TEST_F(ShareE2e, TheLocalHostDeletesFilesAndFoldersOfAShare) {
    MakeShareTree(server->Pub() / "doomed");
    WriteFile(server->Pub() / "lonely.txt", 5, 91);
    WriteFile(server->Pub() / "stays.txt", 5, 92);
    const std::string error = a->m_delete.DeleteSelection(
        {ShareItem("doomed"), ShareItem("lonely.txt")}, a->m_localHost, false);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(fs::exists(server->Pub() / "doomed"));
    EXPECT_FALSE(fs::exists(server->Pub() / "lonely.txt"));
    EXPECT_TRUE(fs::exists(server->Pub() / "stays.txt"));
}

// On this PC alone a share's folder is a folder like a drive's: trees copy between the two
// and move within the share; a new folder can be made in it.
TEST_F(ShareE2e, OnThisPcTreesCopyBetweenAShareAndADriveAndMoveWithinTheShare) {
    MakeShareTree(server->Pub() / "tree");
    const TreeImage original = ImageOf(server->Pub() / "tree");
    fs::create_directories(a->Native("local"));

    EXPECT_EQ(a->CopyTree({ShareItem("tree")}, kLocalHostTag, "C:\\local", false), "");
    EXPECT_EQ(ImageOf(a->Native("local/tree")), original);

    EXPECT_EQ(a->m_localHost.MakeDirectory(share + "\\back", u""), "");
    EXPECT_TRUE(fs::is_directory(server->Pub() / "back"));
    EXPECT_EQ(
        a->CopyTree({a->Item("local/tree", kLocalHostTag)}, kLocalHostTag, share + "\\back", false),
        "");
    EXPECT_EQ(ImageOf(server->Pub() / "back" / "tree"), original);

    fs::create_directories(server->Pub() / "moved");
    EXPECT_EQ(a->CopyTree({ShareItem("back/tree")}, kLocalHostTag, share + "\\moved", true), "");
    EXPECT_EQ(ImageOf(server->Pub() / "moved" / "tree"), original);
    EXPECT_FALSE(fs::exists(server->Pub() / "back" / "tree"));

    // Copied again over the moved tree: the person lets the share's files be replaced.
    WriteFile(a->Native("local/tree/top.txt"), 999, 99);
    a->m_interaction.QueueConfirmAnswer(ConfirmAnswer::YesToAll);
    EXPECT_EQ(a->CopyTree({a->Item("local/tree", kLocalHostTag)}, kLocalHostTag, share + "\\moved",
                          false),
              "");
    EXPECT_EQ(ImageOf(server->Pub() / "moved" / "tree"), ImageOf(a->Native("local/tree")));

    // A rename in the share; onto a name that is taken it fails and changes nothing.
    const std::string moved = share + "\\moved\\tree\\";
    EXPECT_EQ(a->m_localHost.Rename(moved + "top.txt", moved + "renamed.txt"), "");
    EXPECT_TRUE(fs::exists(server->Pub() / "moved" / "tree" / "renamed.txt"));
    EXPECT_NE(a->m_localHost.Rename(moved + "renamed.txt", moved + "empty.bin"), "");
    EXPECT_TRUE(fs::exists(server->Pub() / "moved" / "tree" / "renamed.txt"));
    EXPECT_EQ(fs::file_size(server->Pub() / "moved" / "tree" / "empty.bin"), 0u);
    EXPECT_FALSE(HasHiddenFile(server->Pub())) << "no staging file stays behind";
    EXPECT_FALSE(HasHiddenFile(a->Native("local")));
}

// A share whose server went away (or a protected share without a logon) ends a copy with
// the reason, and nothing half-written stays on either side.
TEST_F(ShareE2e, CopiesWithAShareThatCannotBeReachedEndWithTheReason) {
    MakeShareTree(server->Pub() / "tree");
    WriteFile(server->Pub() / "lone.txt", 300, 93);
    WriteFile(server->Secret() / "plans.txt", 300, 94);
    MakeTree(b->Native("in/tree"));
    const std::vector<CSelItem> shareItems = {ShareItem("lone.txt"), ShareItem("tree")};
    CSelItem secret = ShareItem("lone.txt");
    secret.m_path = "\\\\" + server->Server() + "\\secret\\plans.txt";
    secret.m_widePath = Wide(secret.m_path);
    fs::create_directories(b->Native("out"));
    const HostTexts texts(a->m_texts, a->m_hostShared, a->m_trace);

    // Without a logon the protected share refuses this user.
    const std::string refused = a->CopyTree({secret}, kRemoteHostTag, "C:\\out", false);
    EXPECT_NE(refused.find(texts.GetSystemErrorText(5)), std::string::npos) << refused;

    server.reset();
    struct Case {
        const char* name;
        std::function<std::string()> copy;
    };
    const Case cases[] = {
        {"upload of files",
         [&] { return a->CopyTree({shareItems[0]}, kRemoteHostTag, "C:\\out", false); }},
        {"upload of a tree",
         [&] { return a->CopyTree({shareItems[1]}, kRemoteHostTag, "C:\\out", false); }},
        {"download of a tree",
         [&] {
             return a->CopyTree({b->Item("in/tree", kRemoteHostTag)}, kLocalHostTag, share, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->m_interaction.ClearRecords();
        const std::string error = c.copy();
        EXPECT_NE(error.find(texts.GetSystemErrorText(53)), std::string::npos) << error;
        bool shown = false;
        for (const auto& question : a->m_interaction.Questions())
            shown = shown || question.m_text.find(error) != std::string::npos;
        EXPECT_TRUE(shown) << "the person sees why";
    }
    for (const auto& entry : fs::recursive_directory_iterator(b->Native("out")))
        ADD_FAILURE() << "left behind: " << entry.path();

    // The explorer's listing of the share says so too.
    a->m_interaction.ClearRecords();
    EXPECT_EQ(a->m_localHost.GetFileList(share, u"", true).m_outcome, ListOutcome::Failed);
    const auto asked = a->m_interaction.Questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].m_text.find(texts.GetSystemErrorText(53)), std::string::npos);
}

} // namespace
} // namespace pontix::test
