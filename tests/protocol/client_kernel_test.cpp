// The client kernel's requests and answer handling against a server kernel through a
// looped-back link: single and group transfers in both directions, checked byte for
// byte; times and attributes; aborts, cancels and a cut link leaving no partial file;
// and the answers that arrive for nothing asked.

#include "kernel_pair_fixture.h"
#include "platform/file_times.h"
#include "platform/win32_error.h"
#include "protocol/data_block.h"
#include "protocol/transfer_messages.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

using test::KernelPairTest;
using test::PairSide;

const std::size_t kEdgeSizes[] = {0, 1, 0xFC00, 0xFC01, 4'194'303, 4'194'304, 8'381'312, 8'381'313};

class ClientKernelTest : public KernelPairTest {
protected:
    // Staging files start with a dot; none may be left anywhere in a folder.
    static bool NoStaging(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (!name.empty() && name.front() == '.')
                return false;
        return true;
    }
};

TEST_F(ClientKernelTest, SingleUploadsAndDownloadsOfEdgeSizesArriveWhole) {
    LogIn();
    std::uint32_t id = 100;
    std::uint64_t bytes = 0;
    for (const std::size_t size : kEdgeSizes) {
        SCOPED_TRACE(size);
        const std::string name = "f" + std::to_string(size);
        const auto data = m_a.MakeFile("up/" + name, size, ++id);

        ASSERT_TRUE(m_a.Client().UploadBegin(PairSide::Windows("up/" + name),
                                             PairSide::Windows("in/" + name), false, ++id));
        Pump();
        EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
        EXPECT_EQ(m_b.ReadFile("in/" + name), data);

        ASSERT_TRUE(m_a.Client().DownloadFile(
            {++id, PairSide::Windows("in/" + name), PairSide::Windows("down/" + name), {}}));
        Pump();
        EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
        EXPECT_EQ(m_a.ReadFile("down/" + name), data);
        bytes += size;
    }
    // The counters count the files that arrived here.
    EXPECT_EQ(m_a.Client().FilesCompleted(), std::size(kEdgeSizes));
    EXPECT_EQ(m_a.Client().BytesCompleted(), bytes);
    EXPECT_TRUE(NoStaging(m_b.Names("in")));
    EXPECT_TRUE(NoStaging(m_a.Names("down")));
    EXPECT_EQ(m_a.m_service.Table().Size(), 0u);
    EXPECT_EQ(m_b.m_service.Table().Size(), 0u);
}

TEST_F(ClientKernelTest, UploadToAnExistingNameNeedsReplacing) {
    LogIn();
    m_a.MakeFile("up/f", 70'000, 1);
    const auto old = m_b.MakeFile("in/f", 10, 2);
    ASSERT_TRUE(
        m_a.Client().UploadBegin(PairSide::Windows("up/f"), PairSide::Windows("in/f"), false, 1));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{kStatusTargetExists, 0}));
    EXPECT_EQ(m_b.ReadFile("in/f"), old);
    ASSERT_TRUE(
        m_a.Client().UploadBegin(PairSide::Windows("up/f"), PairSide::Windows("in/f"), true, 2));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
    EXPECT_EQ(m_b.ReadFile("in/f"), m_a.ReadFile("up/f"));
}

TEST_F(ClientKernelTest, AComposedErrorTextDoesNotOutliveItsOperation) {
    LogIn();
    EXPECT_FALSE(m_a.Client().UploadBegin(PairSide::Windows("up/missing"),
                                          PairSide::Windows("in/missing"), false, 1));
    EXPECT_NE(m_a.Client().LastError().m_message.find("missing"), std::string::npos);
    // A later failure that composes nothing must not show the earlier text.
    m_a.MakeFile("up/f", 10, 1);
    m_b.MakeFile("in/f", 10, 2);
    ASSERT_TRUE(
        m_a.Client().UploadBegin(PairSide::Windows("up/f"), PairSide::Windows("in/f"), false, 2));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{kStatusTargetExists, 0}));
    EXPECT_EQ(m_a.Client().LastError().m_message, "");
}

TEST_F(ClientKernelTest, GroupOfManySmallAndThreeBigFilesBothWays) {
    LogIn();
    std::vector<UploadGroupFile> uploads;
    std::vector<DownloadItem> downloads;
    std::map<std::string, std::vector<std::uint8_t>> contents;
    std::uint32_t id = 1000;
    const auto add = [&](const std::string& name, std::size_t size) {
        contents[name] = m_a.MakeFile("src/" + name, size, id);
        uploads.push_back(
            {++id, PairSide::Windows("src/" + name), PairSide::Windows("in/" + name)});
        downloads.push_back({++id, PairSide::Windows("in/" + name),
                             PairSide::Windows("back/" + name), std::nullopt});
    };
    for (int i = 0; i < 2000; ++i)
        add("s" + std::to_string(i), static_cast<std::size_t>(i % 7 == 0 ? 0 : 1 + i % 300));
    add("big1", 4'194'304);
    add("big2", 5'000'000);
    add("big3", 8'381'313);

    std::filesystem::create_directories(m_b.Native("in"));
    ASSERT_TRUE(m_a.Client().UploadFiles(7, uploads));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 7}));

    std::filesystem::create_directories(m_a.Native("back"));
    ASSERT_TRUE(m_a.Client().DownloadFiles(8, downloads));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 8}));

    for (const auto& [name, data] : contents) {
        ASSERT_EQ(m_b.ReadFile("in/" + name), data) << name;
        ASSERT_EQ(m_a.ReadFile("back/" + name), data) << name;
    }
    EXPECT_EQ(m_b.Names("in").size(), contents.size());
    EXPECT_EQ(m_a.Names("back").size(), contents.size());
    EXPECT_EQ(m_a.m_service.Table().Size(), 0u);
    EXPECT_EQ(m_b.m_service.Table().Size(), 0u);
}

TEST_F(ClientKernelTest, TimesAndAttributesTravelWithTheFile) {
    LogIn();
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 90);
    m_a.MakeFile("up/old", 100'000, 1);
    std::filesystem::last_write_time(m_a.Native("up/old"), when);
    ASSERT_TRUE(m_a.Client().UploadBegin(PairSide::Windows("up/old"), PairSide::Windows("in/old"),
                                         false, 1));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
    const auto seconds = [](std::filesystem::file_time_type t) {
        return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    };
    EXPECT_EQ(seconds(std::filesystem::last_write_time(m_b.Native("in/old"))), seconds(when));

    // A download gets the times and attributes that the listing showed.
    const platform::FileTime utc = platform::FileTimeFromUnix(1'300'000'000);
    FileTimesValues times;
    times.m_attributes = platform::attr::kReadOnly | platform::attr::kArchive;
    times.m_lastWriteTime = platform::LocalFileTimeFromFileTime(utc);
    ASSERT_TRUE(m_a.Client().DownloadFile(
        {2, PairSide::Windows("in/old"), PairSide::Windows("down/old"), times}));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
    EXPECT_EQ(
        seconds(std::filesystem::last_write_time(m_a.Native("down/old"))) -
            seconds(std::filesystem::file_time_type::clock::from_sys(std::chrono::sys_seconds{})),
        1'300'000'000);
    const auto perms = std::filesystem::status(m_a.Native("down/old")).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    std::filesystem::permissions(m_a.Native("down/old"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST_F(ClientKernelTest, AbortInTheMiddleLeavesNoPartialFileOnEitherSide) {
    LogIn();
    m_a.MakeFile("up/big", 2 * kBlockSize + 5, 1);
    const auto old = m_b.MakeFile("in/big", 3, 9);
    ASSERT_TRUE(m_a.Client().UploadBegin(PairSide::Windows("up/big"), PairSide::Windows("in/big"),
                                         true, 11));
    Pump([&] {
        const auto entry = m_b.m_service.Table().Find(11);
        return entry && entry->m_progressDone == 1;
    });
    ASSERT_TRUE(m_a.Client().UploadAbort(11, platform::win32::kOperationAborted));
    Pump();
    EXPECT_EQ(m_b.Names("in"), std::vector<std::string>{"big"});
    EXPECT_EQ(m_b.ReadFile("in/big"), old); // the old file is untouched
    EXPECT_EQ(m_b.m_service.Table().Size(), 0u);

    m_b.MakeFile("out/big", 2 * kBlockSize + 5, 2);
    ASSERT_TRUE(m_a.Client().DownloadFile(
        {12, PairSide::Windows("out/big"), PairSide::Windows("down/big"), {}}));
    Pump([&] { return m_a.m_service.Transmit().Written(12).has_value(); });
    ASSERT_TRUE(m_a.Client().DownloadAbort(12, platform::win32::kOperationAborted));
    Pump();
    EXPECT_TRUE(m_a.Names("down").empty());
    EXPECT_EQ(m_b.m_service.Transmit().BigFileCount(), 0u);
    EXPECT_EQ(m_a.m_service.Table().Size(), 0u);
}

TEST_F(ClientKernelTest, CancelledDownloadGroupLeavesNoPartialFile) {
    LogIn();
    std::vector<DownloadItem> items;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::string name = "g" + std::to_string(i);
        m_b.MakeFile("out/" + name, kBlockSize + 100, i);
        items.push_back({20 + i, PairSide::Windows("out/" + name),
                         PairSide::Windows("down/" + name), std::nullopt});
    }
    ASSERT_TRUE(m_a.Client().DownloadFiles(5, items));
    Pump([&] { return m_a.m_service.Transmit().ReceiveCount() > 0; });
    ASSERT_TRUE(m_a.Client().CancelDownloads(5, platform::win32::kOperationAborted));
    Pump();
    EXPECT_TRUE(NoStaging(m_a.Names("down")));
    for (const std::string& name : m_a.Names("down"))
        EXPECT_EQ(m_a.ReadFile("down/" + name), m_b.ReadFile("out/" + name));
    EXPECT_EQ(m_b.m_service.Transmit().BigFileCount() + m_b.m_service.Transmit().PendingCount(),
              0u);
    EXPECT_EQ(m_a.m_service.Table().Size(), 0u);
}

// Only B saw the link go down (the bridge told B, and A never missed B long enough to give
// up): B emptied its kernels and logs in again. A's group must not wait for ever for what B
// has forgotten.
TEST_F(ClientKernelTest, LossThatOnlyTheOtherSideSawEndsTheGroupWhenItLogsInAgain) {
    struct Case {
        const char* name;
        bool upload;
    };
    for (const Case c : {Case{"download", false}, Case{"upload", true}}) {
        SCOPED_TRACE(c.name);
        LogIn();
        const std::uint32_t multiId = c.upload ? 60 : 50;
        if (c.upload) {
            std::vector<UploadGroupFile> files;
            for (std::uint32_t i = 0; i < 3; ++i) {
                const std::string name = "u" + std::to_string(i);
                m_a.MakeFile("src/" + name, kBlockSize + 100, i);
                files.push_back({multiId + i + 1, PairSide::Windows("src/" + name),
                                 PairSide::Windows("in/" + name)});
            }
            std::filesystem::create_directories(m_b.Native("in"));
            ASSERT_TRUE(m_a.Client().UploadFiles(multiId, files));
            Pump([&] {
                const auto entry = m_b.m_service.Table().Find(multiId + 1);
                return entry && entry->m_progressDone == 1;
            });
        } else {
            std::vector<DownloadItem> items;
            for (std::uint32_t i = 0; i < 3; ++i) {
                const std::string name = "d" + std::to_string(i);
                m_b.MakeFile("out/" + name, kBlockSize + 100, i);
                items.push_back({multiId + i + 1, PairSide::Windows("out/" + name),
                                 PairSide::Windows("down/" + name), std::nullopt});
            }
            ASSERT_TRUE(m_a.Client().DownloadFiles(multiId, items));
            Pump([&] { return m_a.m_service.Transmit().ReceiveCount() > 0; });
        }
        // What was on the cable is lost; only B notices.
        m_a.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
        m_b.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
        m_b.m_service.LinkDown();
        ASSERT_TRUE(m_b.Client().Login("TXLIN2"));
        Pump();

        const auto reply = ReplyOfA();
        ASSERT_TRUE(reply) << "A still waits";
        EXPECT_EQ(reply->m_status, CCKernel::kStatusLinkLost);
        EXPECT_TRUE(m_a.Client().LoggedIn()); // A's login at B is not in question
        EXPECT_TRUE(NoStaging(m_a.Names("down")));
        EXPECT_TRUE(NoStaging(m_b.Names("in")));
        EXPECT_EQ(m_a.m_service.Table().Size(), 0u);
        EXPECT_EQ(m_b.m_service.Table().Size(), 0u);
        EXPECT_EQ(m_a.m_service.Transmit().BigFileCount() +
                      m_a.m_service.Transmit().PendingCount() +
                      m_a.m_service.Transmit().ReceiveCount(),
                  0u);
    }
    // The link works on.
    const auto data = m_a.MakeFile("up/after", 70'000, 5);
    ASSERT_TRUE(m_a.Client().UploadBegin(PairSide::Windows("up/after"),
                                         PairSide::Windows("in/after"), false, 99));
    Pump();
    EXPECT_EQ(ReplyOfA(), (Reply{0, 0}));
    EXPECT_EQ(m_b.ReadFile("in/after"), data);
}

TEST_F(ClientKernelTest, LinkCutInTheMiddleOfAGroupFailsItAndLeavesNoPartialFile) {
    LogIn();
    // Download: the waiting side learns of the failure, no staging file stays.
    std::vector<DownloadItem> items;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::string name = "d" + std::to_string(i);
        m_b.MakeFile("out/" + name, kBlockSize + 100, i);
        items.push_back({30 + i, PairSide::Windows("out/" + name),
                         PairSide::Windows("down/" + name), std::nullopt});
    }
    ASSERT_TRUE(m_a.Client().DownloadFiles(6, items));
    Pump([&] { return m_a.m_service.Transmit().ReceiveCount() > 0; });
    CutLink();
    const auto reply = ReplyOfA();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->m_status, CCKernel::kStatusLinkLost);
    EXPECT_TRUE(NoStaging(m_a.Names("down")));
    for (const std::string& name : m_a.Names("down"))
        EXPECT_EQ(m_a.ReadFile("down/" + name), m_b.ReadFile("out/" + name));

    // Upload: the receiving server drops what it had begun.
    LogIn();
    std::vector<UploadGroupFile> uploads;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::string name = "u" + std::to_string(i);
        m_a.MakeFile("src/" + name, kBlockSize + 100, i);
        uploads.push_back(
            {40 + i, PairSide::Windows("src/" + name), PairSide::Windows("in/" + name)});
    }
    std::filesystem::create_directories(m_b.Native("in"));
    ASSERT_TRUE(m_a.Client().UploadFiles(7, uploads));
    Pump([&] {
        const auto entry = m_b.m_service.Table().Find(40);
        return entry && entry->m_progressDone == 1;
    });
    CutLink();
    const auto upReply = ReplyOfA();
    ASSERT_TRUE(upReply);
    EXPECT_EQ(upReply->m_status, CCKernel::kStatusLinkLost);
    EXPECT_TRUE(m_b.Names("in").empty());
    EXPECT_EQ(m_b.m_service.Table().Size(), 0u);
}

TEST_F(ClientKernelTest, DataForAnUnknownIdIsAnsweredWithADownloadAbort) {
    LogIn();
    const Bytes block = BuildDataBlock({kRspFileData, 999, 1, 1, 0}, Bytes(10, 7));
    std::size_t consumed = 0;
    EXPECT_EQ(m_a.Client().Dispatch(block.data(), block.size(), consumed), 1);
    EXPECT_EQ(consumed, block.size());
    auto frames = m_a.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
    ASSERT_FALSE(frames.empty());
    const std::uint8_t* payload = frames.front()->bytes + kFramePayloadOffset;
    const auto abort = ParseAbortRequest(ByteView(payload, 9));
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->m_code, kReqDownloadAbort);
    EXPECT_EQ(abort->m_singleId, 999u);
    EXPECT_EQ(abort->m_error, kErrorFileNotFound);
}

TEST_F(ClientKernelTest, MalformedAnswersAreDropped) {
    const Bytes cases[] = {
        {kRspResult, 1, 0},
        {kRspListing, 2, 0},
        {kRspFileData, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0},
        {kRspDrives, 9, 0, 'C'},
        {kRspZeroFiles, 1, 0, 0, 0, 5, 0},
        {kRspGroupDone, 1},
        {kRspUploadCheck, 0, 1},
        {kRspSpecialFolders, 100, 0, 0, 0, 1},
        {kRspErrorTexts, 0, 0, 0, 0},
    };
    for (const Bytes& message : cases) {
        SCOPED_TRACE(int(message[0]));
        std::size_t consumed = 0;
        EXPECT_EQ(m_a.Client().Dispatch(message.data(), message.size(), consumed), 0);
    }
    EXPECT_EQ(m_a.m_queues.m_lstTxData.Size(), 0u);
    EXPECT_FALSE(m_a.Client().ReplyEvent().Pending());
}

} // namespace
} // namespace pontix
