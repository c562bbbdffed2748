// The server kernel answering a client kernel through a looped-back link: login answers,
// listings, folder and file changes, the read-only setting, path limits and malformed
// requests.

#include "kernel_pair_fixture.h"
#include "platform/win32_error.h"
#include "protocol/folder_messages.h"
#include "protocol/group_messages.h"
#include "protocol/listing_messages.h"
#include "protocol/login_messages.h"
#include "protocol/result_message.h"
#include "protocol/transfer_messages.h"

#include <gtest/gtest.h>
#include <set>

namespace pontix {
namespace {

using test::KernelPairTest;
using test::PairSide;

class ServerKernelTest : public KernelPairTest {};

TEST_F(ServerKernelTest, LoginAnswersBringResultSpecialFoldersAndDrives) {
    LogIn();
    EXPECT_EQ(m_b.Server().Identity(), "TXLIN1");
    EXPECT_EQ(m_b.Server().State(), CSKernel::kStateLoggedIn);
    EXPECT_EQ(m_a.Client().ClientState(), CCKernel::kStateIdle);

    const auto drives = m_a.Client().RemoteDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().m_letter, 'C');

    const auto& folders = m_a.m_host.m_folders;
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front().first, kFolderDesktop);
    std::set<std::uint32_t> ids;
    for (const auto& folder : folders) {
        ids.insert(folder.first);
        EXPECT_FALSE(folder.second.empty());
    }
    EXPECT_TRUE(ids.count(kFolderDocuments));
    EXPECT_FALSE(ids.count(kFolderSystemInfo)); // left out until there is such a file
    // Logged in (4025) and the remote drive list changed (4026).
    std::set<std::uint32_t> messages;
    for (const auto& m : m_a.m_host.m_messages)
        messages.insert(m.first);
    EXPECT_TRUE(messages.count(4025));
    EXPECT_TRUE(messages.count(4026));
}

TEST_F(ServerKernelTest, LogoutNeedsTheIdentityThatLoggedIn) {
    LogIn();
    m_a.Client().DoLogout("SOMEONE");
    Pump();
    EXPECT_EQ(m_b.Server().Identity(), "TXLIN1");
    EXPECT_EQ(m_b.Server().State(), CSKernel::kStateLoggedIn);

    m_a.Client().DoLogout("TXLIN1");
    Pump();
    EXPECT_EQ(m_b.Server().Identity(), "");
    EXPECT_EQ(m_b.Server().State(), CSKernel::kStateLoggedOut);
    EXPECT_FALSE(m_a.Client().LoggedIn());
    EXPECT_TRUE(m_a.Client().RemoteDrives().empty());
    // The server takes the link down as a remote logout.
    ASSERT_FALSE(m_b.m_host.m_messages.empty());
    EXPECT_EQ(m_b.m_host.m_messages.back(), std::make_pair(4029u, std::uintptr_t{0xFF00}));
}

TEST_F(ServerKernelTest, ListsAnEmptyAndALargeFolder) {
    LogIn();
    std::filesystem::create_directories(m_b.Native("empty"));
    std::filesystem::create_directories(m_b.Native("many"));
    std::set<std::u16string> expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "file" + std::to_string(i) + ".txt";
        std::ofstream(m_b.Native("many/" + name)) << i;
        expected.insert(std::u16string(name.begin(), name.end()));
    }

    ASSERT_TRUE(m_a.Client().ListFolder(PairSide::Windows("empty")));
    Pump();
    auto answer = m_a.Client().AnswerEvent().Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_status, 0);
    EXPECT_TRUE(m_a.Client().RemoteListing().m_records.empty());
    EXPECT_GT(m_a.Client().RemoteListing().m_freeBytes, 0u);

    ASSERT_TRUE(m_a.Client().ListFolder(PairSide::Windows("many\\")));
    Pump();
    answer = m_a.Client().AnswerEvent().Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_status, 0);
    const ListingAnswer listing = m_a.Client().RemoteListing();
    ASSERT_EQ(listing.m_records.size(), 5000u);
    std::set<std::u16string> names;
    for (const DirectoryRecord& record : listing.m_records) {
        names.insert(record.m_name);
        EXPECT_EQ(record.m_attributes & platform::attr::kDirectory, 0u);
        EXPECT_GT(record.m_lastWriteTime, 0u);
    }
    EXPECT_EQ(names, expected);
}

TEST_F(ServerKernelTest, ListingAMissingFolderFailsWithTheError) {
    LogIn();
    ASSERT_TRUE(m_a.Client().ListFolder(PairSide::Windows("nowhere")));
    Pump();
    const auto answer = m_a.Client().AnswerEvent().Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->m_status, kStatusFailed);
    EXPECT_EQ(m_a.Client().LastError().m_error, platform::win32::kPathNotFound);
}

TEST_F(ServerKernelTest, MakesFolderChainsRenamesAndDeletesIntoTheTrash) {
    LogIn();
    ASSERT_TRUE(m_a.Client().MakeFolder(PairSide::Windows("x/y/z"), 1));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
    EXPECT_TRUE(std::filesystem::is_directory(m_b.Native("x/y/z")));

    m_b.MakeFile("x/one", 10, 1);
    m_b.MakeFile("x/two", 20, 2);
    struct RenameCase {
        const char* from;
        const char* to;
        int status;
        std::uint32_t error;
    };
    const RenameCase cases[] = {
        {"x/one", "x/two", kStatusTargetExists, platform::win32::kAlreadyExists},
        {"x/none", "x/three", kStatusMissing, 0},
        {"x/one", "x/three", kStatusDone, 0},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        ASSERT_TRUE(m_a.Client().Rename(PairSide::Windows(c.from), PairSide::Windows(c.to), 2));
        Pump();
        const auto reply = ReplyOfA();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->m_status, c.status);
        if (c.error != 0) {
            EXPECT_EQ(m_a.Client().LastError().m_error, c.error);
        }
    }
    EXPECT_EQ(m_b.ReadFile("x/two").size(), 20u); // not replaced
    EXPECT_EQ(m_b.ReadFile("x/three").size(), 10u);

    ASSERT_TRUE(m_a.Client().DeleteFile(PairSide::Windows("x/three"), 3));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
    ASSERT_TRUE(m_a.Client().DeleteFolder(PairSide::Windows("x/y"), 4));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
    EXPECT_FALSE(m_b.Exists("x/three"));
    EXPECT_FALSE(m_b.Exists("x/y"));

    // Both went to the trash, not away.
    std::set<std::string> trashed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.path()))
        trashed.insert(entry.path().filename().string());
    EXPECT_TRUE(trashed.count("three"));
    EXPECT_TRUE(trashed.count("z"));

    ASSERT_TRUE(m_a.Client().DeleteFile(PairSide::Windows("x/three"), 5));
    Pump();
    const auto reply = ReplyOfA();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->m_status, kStatusFailed);
}

TEST_F(ServerKernelTest, ReadOnlyServerRefusesEveryChangeWithStatus5) {
    LogIn();
    m_b.Server().SetReadOnly(true);
    const auto content = m_b.MakeFile("keep/file", 100, 3);
    std::filesystem::create_directories(m_b.Native("keep/folder"));
    m_a.MakeFile("up/new", 2000, 4);

    struct Case {
        const char* what;
        std::function<bool()> request;
        std::uint32_t error;
    };
    CCKernel& client = m_a.Client();
    const Case cases[] = {
        {"delete file", [&] { return client.DeleteFile(PairSide::Windows("keep/file"), 1); },
         kErrorReadOnlyFile},
        {"delete folder", [&] { return client.DeleteFolder(PairSide::Windows("keep/folder"), 2); },
         0},
        {"make folder", [&] { return client.MakeFolder(PairSide::Windows("keep/new"), 3); }, 0},
        {"rename",
         [&] {
             return client.Rename(PairSide::Windows("keep/file"), PairSide::Windows("keep/f2"), 4);
         },
         0},
        {"upload",
         [&] {
             return client.UploadBegin(PairSide::Windows("up/new"), PairSide::Windows("keep/new"),
                                       true, 5);
         },
         kErrorReadOnlyFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.request());
        Pump();
        const auto reply = ReplyOfA();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->m_status, kStatusReadOnly);
        if (c.error != 0) {
            EXPECT_EQ(client.LastError().m_error, c.error);
        }
    }

    // A group upload is refused before any data is written.
    ASSERT_TRUE(
        client.UploadFiles(9, {{6, PairSide::Windows("up/new"), PairSide::Windows("keep/group")}}));
    Pump();
    const auto reply = ReplyOfA();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->m_status, 1);

    // The upload check says so too.
    ASSERT_TRUE(client.UploadCheck(7, 100, false, {{8, PairSide::Windows("keep/file")}}));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{kStatusReadOnly, 0}));

    EXPECT_EQ(m_b.Names("keep"), (std::vector<std::string>{"file", "folder"}));
    EXPECT_EQ(m_b.ReadFile("keep/file"), content);

    // Reading goes on.
    ASSERT_TRUE(client.ListFolder(PairSide::Windows("keep")));
    Pump();
    EXPECT_EQ(client.AnswerEvent().Wait(std::chrono::milliseconds(0)), (Reply{0, 0}));
}

TEST_F(ServerKernelTest, PathsAboveTheirLimitsAreRefusedWith206) {
    LogIn();
    const std::u16string longFile = u"C:\\" + std::u16string(600, u'a');     // 1,206 bytes
    const std::u16string longFolder = u"C:\\" + std::u16string(1100, u'b');  // 2,206 bytes
    const std::u16string longListing = u"C:\\" + std::u16string(2100, u'c'); // 4,206 bytes
    CCKernel& client = m_a.Client();

    const std::function<bool()> requests[] = {
        [&] { return client.DeleteFile(longFile, 1); },
        [&] { return client.DeleteFolder(longFolder, 2); },
        [&] { return client.Rename(longFolder, u"C:\\x", 3); },
        [&] {
            return client.DownloadFile({4, longFile, PairSide::Windows("d"), std::nullopt});
        },
    };
    for (const auto& request : requests) {
        ASSERT_TRUE(request());
        Pump();
        EXPECT_EQ(ReplyOfA(), (Reply{kStatusFailed, 0}));
        EXPECT_EQ(client.LastError().m_error, kErrorFilenameTooLong);
    }
    ASSERT_TRUE(client.ListFolder(longListing));
    Pump();
    EXPECT_EQ(client.AnswerEvent().Wait(std::chrono::milliseconds(0)), (Reply{kStatusFailed, 0}));
    EXPECT_EQ(client.LastError().m_error, kErrorFilenameTooLong);
}

TEST_F(ServerKernelTest, MalformedRequestsAreDroppedWithoutAnswer) {
    LogIn();
    m_b.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
    const Bytes cases[] = {
        {kReqLogin, 7},
        {kReqLogout, 5, 'a'},
        {kReqListFolder, 10, 0, 'C'},
        {kReqDeleteFile, 1, 0, 0, 0, 4, 0},
        {kReqRename, 1, 0, 0, 0, 2, 0, 2, 0, 'a', 0},
        {kReqUploadBegin, 1, 1, 0, 0, 0, 5},
        {kReqDownloadFile, 1, 0, 0},
        {kReqUploadData, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 1},
        {kReqDownloadFiles, 1, 0, 0, 0, 0xFF, 0xFF},
        {kReqUploadCheck, 1, 0},
        {kReqModuleData, 200, 'x'},
        {kReqFileTimes, 0},
        {kReqModuleDownloadLarge, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const Bytes& message : cases) {
        SCOPED_TRACE(int(message[0]));
        std::size_t consumed = 0;
        EXPECT_EQ(m_b.Server().Dispatch(message.data(), message.size(), consumed), 0);
    }
    EXPECT_EQ(m_b.m_queues.m_lstTxData.Size(), 0u);
    const std::uint8_t unknown[] = {0x30, 1, 2};
    std::size_t consumed = 0;
    EXPECT_EQ(m_b.Server().Dispatch(unknown, sizeof unknown, consumed), 0);
    EXPECT_EQ(m_b.Server().Identity(), "TXLIN1");
}

} // namespace
} // namespace pontix
