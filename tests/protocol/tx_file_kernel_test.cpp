// The transmit kernel looped into a receiving side in one process: what it sends (blocks,
// batches, times, errors, group ends) and that the other side rebuilds every file exactly,
// and that aborts, cancels and failures leave no partly written file.

#include "link/frame.h"
#include "link/rx_dispatcher.h"
#include "platform/win32_error.h"
#include "protocol/batch.h"
#include "protocol/file_time_setter.h"
#include "protocol/group_messages.h"
#include "protocol/transfer_messages.h"
#include "protocol/tx_file_kernel.h"
#include "protocol/upload_writer.h"
#include "transfer_test_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pontix {
namespace {

using test::FaultyStore;
using test::ScratchDrive;

struct Logged {
    std::uint8_t m_code = 0; // 0: the end mark that starts transmission
    std::uint32_t m_singleId = 0;
    std::uint32_t m_blockNumber = 0;
    std::uint32_t m_error = 0;
    bool operator==(const Logged&) const = default;
};

void PrintTo(const Logged& l, std::ostream* os) {
    *os << "{0x" << std::hex << int(l.m_code) << std::dec << " id " << l.m_singleId << " #"
        << l.m_blockNumber << " err " << l.m_error << "}";
}

class SenderEvents : public TxFileEvents {
public:
    explicit SenderEvents(LinkQueues& queues) : m_queues(queues) {}
    void MultiFileFinish(std::uint32_t multiId, std::uint16_t whoId) override {
        const Bytes done = BuildGroupDoneAnswer(GroupDoneAnswer{multiId, whoId});
        m_queues.PutTxData(done.data(), done.size(), false);
    }
    void UploadSent(std::uint32_t singleId) override { m_sent.push_back(singleId); }
    void UploadFailed(std::uint32_t singleId, std::uint32_t, std::uint32_t error,
                      const std::u16string&) override {
        m_failed.push_back({singleId, error});
    }
    std::vector<std::uint32_t> m_sent;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_failed;

private:
    LinkQueues& m_queues;
};

// The other PC: writes uploads through the upload writer and downloads through the
// receive side of its own transmit kernel, as its kernels do.
class Receiver : public KernelDispatcher {
public:
    Receiver(Trace& trace, TransferFileStore& store)
        : m_table(store), m_writer(store, trace, {2, std::chrono::milliseconds(0)}),
          m_kernel(trace, m_queues, m_state, m_table, store, m_events), m_times(store) {}

    int Dispatch(const std::uint8_t* packet, std::size_t available,
                 std::size_t& consumed) override {
        const ByteView message(packet, available);
        const auto size = BatchedMessageSize(message);
        consumed = size ? *size : available;
        Logged logged{packet[0]};
        if (packet[0] == kReqUploadData || packet[0] == kRspFileData) {
            const auto block = ParseDataBlock(message);
            EXPECT_TRUE(block);
            if (!block)
                return 0;
            logged.m_singleId = block->m_head.m_singleId;
            logged.m_blockNumber = block->m_head.m_blockNumber;
            logged.m_error = Write(*block);
        } else if (packet[0] == kReqFileTimes) {
            const auto times = ParseFileTimesRequest(message);
            EXPECT_TRUE(times);
            const FileTimesRequest& r = times->m_request;
            logged.m_error = m_times.Apply(r.m_name, {r.m_attributes, r.m_creationTime,
                                                      r.m_lastAccessTime, r.m_lastWriteTime});
        } else if (packet[0] == kRspGroupError) {
            const auto error = ParseGroupErrorAnswer(message);
            logged.m_singleId = error->m_singleId;
            logged.m_error = error->m_error;
        } else if (packet[0] == kRspFileError) {
            const auto error = ParseFileErrorAnswer(message);
            logged.m_singleId = error->m_singleId;
            logged.m_error = error->m_error;
        } else if (packet[0] == kReqUploadAbort) {
            const auto abort = ParseAbortRequest(message);
            logged.m_singleId = abort->m_singleId;
            logged.m_error = abort->m_error;
            m_table.Drop(abort->m_singleId, true);
        }
        m_log.push_back(logged);
        return 1;
    }

    std::uint32_t Write(const DataBlock& block) {
        const DataBlockHead& head = block.m_head;
        const auto entry = m_table.Find(head.m_singleId);
        if (!entry || !m_table.IsNextBlock(head.m_singleId, head.m_blockNumber, head.m_blockCount))
            return 0xDEAD;
        std::uint32_t error = 0;
        if (head.m_code == kReqUploadData) {
            std::u16string staging = entry->m_stagingPath;
            error = m_writer.WriteBlock(entry->m_localPath, staging, block.m_data,
                                        head.m_blockNumber, head.m_blockCount);
            if (error == 0)
                m_table.SetStaging(head.m_singleId, staging);
        } else {
            error = m_kernel.WriteBlock({head.m_singleId, entry->m_multiId, entry->m_localPath},
                                        block.m_data, head.m_blockNumber, head.m_blockCount);
            if (error == 0 && head.m_blockNumber == head.m_blockCount)
                error = m_kernel.Close(head.m_singleId);
        }
        if (error != 0)
            m_table.Drop(head.m_singleId, true);
        else if (head.m_blockNumber == head.m_blockCount)
            m_table.Drop(head.m_singleId);
        else
            m_table.SetProgress(head.m_singleId, head.m_blockNumber, head.m_blockCount);
        return error;
    }

    LinkQueues m_queues{1};
    LinkState m_state;
    TransferTable m_table;
    UploadWriter m_writer;
    TxFileEvents m_events;
    TxFileKernel m_kernel;
    FileTimeSetter m_times;
    std::vector<Logged> m_log;
};

class TxFileKernelTest : public ::testing::Test {
protected:
    TxFileKernelTest()
        : m_table(m_drive.Store()),
          m_kernel(m_trace, m_queues, m_state, m_table, m_drive.Store(), m_events),
          m_receiver(m_trace, m_drive.Store()),
          m_rx(m_receiver.m_queues, m_trace, std::chrono::milliseconds(0)) {
        m_rx.SetKernels(&m_receiver, &m_receiver);
    }

    // Carries every queued frame to the other side.
    void Deliver() {
        for (FramePtr& frame : m_queues.m_lstTxData.TakeFront(SIZE_MAX)) {
            const FrameHeader header = ReadFrameHeader(frame->bytes);
            if (header.chunkIndex == 0 && frame->bytes[kFramePayloadOffset] == kBatch)
                ++m_batches;
            m_rx.DispatchFrame(*frame);
        }
    }
    // Generates and delivers until the kernel has nothing left to send.
    void Pump(int maxRounds = 100) {
        for (int round = 0; round < maxRounds; ++round) {
            const auto length = m_kernel.GenerateTxBuffer(LinkQueues::kFastQueueLimit);
            Deliver();
            if (!length)
                return;
        }
        ADD_FAILURE() << "the kernel kept generating";
    }

    std::vector<Logged>& Log() { return m_receiver.m_log; }
    static std::uint32_t Blocks(std::size_t size) {
        return static_cast<std::uint32_t>((size + kBlockSize - 1) / kBlockSize);
    }

    ScratchDrive m_drive;
    Trace m_trace;
    LinkQueues m_queues{1};
    LinkState m_state;
    TransferTable m_table;
    SenderEvents m_events{m_queues};
    TxFileKernel m_kernel;
    Receiver m_receiver;
    RxDispatcher m_rx;
    int m_batches = 0;
};

const std::size_t kEdgeSizes[] = {0, 1, 0xFC00, 0xFC01, 4'194'303, 4'194'304, 8'381'312, 8'381'313};

TEST_F(TxFileKernelTest, SingleUploadsOfEdgeSizesArriveBlockByBlockAndWhole) {
    std::uint32_t id = 100;
    for (const std::size_t size : kEdgeSizes) {
        SCOPED_TRACE(size);
        Log().clear();
        ++id;
        const std::string name = "f" + std::to_string(size);
        const auto data = m_drive.MakeFile("a/" + name, size, id);
        m_receiver.m_table.Add(MakeReceiveEntry(id, 0, ScratchDrive::Windows("b/" + name),
                                                TransferKind::Single, TransferRole::TakingUpload));
        std::uint64_t fileSize = 0;
        std::uint32_t error = 0;
        ASSERT_TRUE(m_kernel.AddSingleFile({ScratchDrive::Windows("a/" + name), id, true}, fileSize,
                                           error));
        EXPECT_EQ(fileSize, size);
        if (size == 0) { // answered at once by the other side, nothing follows
            EXPECT_EQ(m_receiver.m_writer.CreateEmpty(ScratchDrive::Windows("b/" + name)), 0u);
        }
        Pump();

        std::vector<Logged> expected;
        for (std::uint32_t n = 1; n <= Blocks(size); ++n)
            expected.push_back({kReqUploadData, id, n, 0});
        if (size > 0) {
            EXPECT_EQ(m_events.m_sent.back(), id);
        }
        EXPECT_EQ(Log(), expected);
        EXPECT_EQ(m_drive.ReadFile("b/" + name), data);
        EXPECT_FALSE(m_table.Contains(id));
    }
    EXPECT_EQ(m_drive.Names("b").size(), std::size(kEdgeSizes)); // no staging file left
}

// The link asks for more every few milliseconds while its queue is below its limit; a
// big file must not pile up more frames than the kernel's own bound plus one block.
TEST_F(TxFileKernelTest, QueuedFramesOfABigFileStayBounded) {
    const std::size_t size = 3 * kBlockSize + 5;
    const auto data = m_drive.MakeFile("a/big", size, 7);
    m_receiver.m_table.Add(MakeReceiveEntry(77, 0, ScratchDrive::Windows("b/big"),
                                            TransferKind::Single, TransferRole::TakingUpload));
    std::uint64_t fileSize = 0;
    std::uint32_t error = 0;
    ASSERT_TRUE(
        m_kernel.AddSingleFile({ScratchDrive::Windows("a/big"), 77, true}, fileSize, error));
    const std::size_t framesPerBlock = kMaxDataBlockMessage / kFrameMaxPayload + 1;
    std::size_t deepest = 0;
    for (int call = 0; call < 6; ++call) {
        m_kernel.GenerateTxBuffer(LinkQueues::kFastQueueLimit);
        m_kernel.Kick();
        deepest = std::max(deepest, m_queues.m_lstTxData.Size());
    }
    EXPECT_GE(deepest, TxFileKernel::kMaxQueuedFileFrames);
    EXPECT_LE(deepest, TxFileKernel::kMaxQueuedFileFrames + framesPerBlock);
    Deliver();
    Pump();
    EXPECT_EQ(m_events.m_sent, std::vector<std::uint32_t>{77});
    EXPECT_EQ(m_drive.ReadFile("b/big"), data);
}

TEST_F(TxFileKernelTest, DownloadGroupPacksSmallFilesAndSendsBigOnesInBlocks) {
    const std::uint32_t multiId = 77;
    std::vector<FileListEntry> entries;
    std::vector<std::vector<std::uint8_t>> contents;
    std::uint32_t id = 1;
    for (const std::size_t size : kEdgeSizes) {
        const std::string name = "f" + std::to_string(size);
        contents.push_back(m_drive.MakeFile("a/" + name, size, id));
        entries.push_back({id, ScratchDrive::Windows("a/" + name)});
        m_receiver.m_table.Add(MakeReceiveEntry(id, multiId, ScratchDrive::Windows("b/" + name),
                                                TransferKind::GroupMember,
                                                TransferRole::TakingUpload));
        ++id;
    }
    m_kernel.AddDownloadGroup(multiId, entries);
    std::uint32_t error = 0, failed = 0;
    ASSERT_TRUE(m_kernel.DoMultiFileJob(multiId, false, error, failed, 0));
    Pump();

    for (std::size_t i = 0; i < std::size(kEdgeSizes); ++i)
        EXPECT_EQ(m_drive.ReadFile("b/f" + std::to_string(kEdgeSizes[i])), contents[i]) << i;
    // Below 4 MiB in batches of about one frame, each file 1 of 1: the three that fit a frame
    // together share one, the two larger ones go alone; the big ones block by block; the end
    // last.
    EXPECT_EQ(m_batches, 3);
    std::size_t blocks = 0;
    for (const Logged& l : Log())
        blocks += l.m_code == kRspFileData;
    EXPECT_EQ(blocks, 5u + 1 + 1 + 2);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().m_code, kRspGroupDone);
    EXPECT_EQ(m_drive.Names("b").size(), std::size(kEdgeSizes));
    EXPECT_EQ(m_kernel.SmallFileCount() + m_kernel.BigFileCount() + m_kernel.PendingCount(), 0u);
}

TEST_F(TxFileKernelTest, UploadGroupCarriesTimesAfterEachFile) {
    const std::uint32_t multiId = 5;
    std::vector<UploadGroupFile> files;
    const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    for (std::uint32_t id : {1u, 2u}) {
        const std::string name = "u" + std::to_string(id);
        m_drive.MakeFile("a/" + name, id == 1 ? 10 : kBigFileThreshold, id);
        std::filesystem::last_write_time(m_drive.Native("a/" + name), when);
        files.push_back(
            {id, ScratchDrive::Windows("a/" + name), ScratchDrive::Windows("b/" + name)});
        m_receiver.m_table.Add(MakeReceiveEntry(id, multiId, ScratchDrive::Windows("b/" + name),
                                                TransferKind::GroupMember,
                                                TransferRole::TakingUpload));
    }
    m_kernel.AddUploadGroup(multiId, files);
    EXPECT_EQ(m_table.CountGroup(multiId), 2u);
    std::uint32_t error = 0, failed = 0;
    ASSERT_TRUE(m_kernel.DoMultiFileJob(multiId, true, error, failed, 0));
    Pump();

    std::vector<std::uint8_t> codes;
    for (const Logged& l : Log()) {
        codes.push_back(l.m_code);
        EXPECT_EQ(l.m_error, 0u);
    }
    // The big file goes first, alone, then its times; the small file waits behind it and
    // travels in a batch with its times.
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{kReqUploadData, kReqFileTimes, kReqUploadData,
                                                kReqFileTimes}));
    for (const char* name : {"u1", "u2"}) {
        const auto got = std::filesystem::last_write_time(m_drive.Native(std::string("b/") + name));
        EXPECT_LT(std::chrono::abs(got - when), std::chrono::seconds(1)) << name;
    }
    EXPECT_EQ(m_table.Size(), 0u);
}

// The first file of an upload group that cannot be opened: the copy waiting for the group
// hears of it at once and the other side drops the group, as for a later file (the copy
// used to wait for an answer that never came).
TEST_F(TxFileKernelTest, AnUploadGroupWhoseFirstFileCannotBeOpenedFailsAtOnce) {
    const std::uint32_t multiId = 7;
    m_drive.MakeFile("a/there", 10, 1);
    const std::vector<UploadGroupFile> files = {
        {1, ScratchDrive::Windows("a/missing"), ScratchDrive::Windows("b/missing")},
        {2, ScratchDrive::Windows("a/there"), ScratchDrive::Windows("b/there")}};
    m_kernel.AddUploadGroup(multiId, files);
    std::uint32_t error = 0, failed = 0;
    EXPECT_FALSE(m_kernel.DoMultiFileJob(multiId, true, error, failed, 0));
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(m_events.m_failed,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, error}}));
    Pump();
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back().m_code, kReqCancelUploads);
    EXPECT_EQ(m_table.CountGroup(multiId), 0u);
    EXPECT_EQ(m_kernel.SmallFileCount() + m_kernel.BigFileCount() + m_kernel.PendingCount(), 0u);
    EXPECT_FALSE(m_drive.Exists("b/there"));
}

TEST_F(TxFileKernelTest, AbortOrCancelInTheMiddleLeavesNoPartialFile) {
    struct Case {
        const char* name;
        bool upload;
        bool existingTarget;
    };
    const Case cases[] = {{"upload over an existing file", true, true},
                          {"upload of a new file", true, false},
                          {"download of a new file", false, false},
                          {"download over an existing file", false, true}};
    std::uint32_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const std::string name = "big" + std::to_string(id);
        m_drive.MakeFile("a/" + name, 2 * kBlockSize + 5, id);
        const auto old =
            c.existingTarget ? m_drive.MakeFile("b/" + name, 123, 9) : std::vector<std::uint8_t>{};
        const std::uint32_t multiId = c.upload ? 0 : 900 + id;
        m_receiver.m_table.Add(
            MakeReceiveEntry(id, multiId, ScratchDrive::Windows("b/" + name),
                             c.upload ? TransferKind::Single : TransferKind::GroupMember,
                             TransferRole::TakingUpload));
        if (c.upload) {
            std::uint64_t size = 0;
            std::uint32_t error = 0;
            ASSERT_TRUE(m_kernel.AddSingleFile({ScratchDrive::Windows("a/" + name), id, true}, size,
                                               error));
        } else {
            m_kernel.AddDownloadGroup(multiId, {{id, ScratchDrive::Windows("a/" + name)}});
            std::uint32_t error = 0, failed = 0;
            ASSERT_TRUE(m_kernel.DoMultiFileJob(multiId, false, error, failed, 0));
        }
        m_kernel.GenerateTxBuffer(LinkQueues::kFastQueueLimit);
        Deliver();
        ASSERT_EQ(m_drive.Names("b").size(), c.existingTarget ? 2u : 1u); // the staging file

        // The requester gives up: the sender stops, the receiver drops what it has.
        if (c.upload) {
            m_kernel.RemoveSingle(id);
            m_receiver.m_table.Drop(id, true);
        } else {
            m_kernel.RemoveGroup(multiId);
            m_receiver.m_kernel.CloseGroupAndDelete(multiId);
            m_receiver.m_table.DropGroup(multiId, true);
        }
        Pump();
        if (c.existingTarget) {
            EXPECT_EQ(m_drive.Names("b"), std::vector<std::string>{name});
            EXPECT_EQ(m_drive.ReadFile("b/" + name), old);
        } else {
            EXPECT_TRUE(m_drive.Names("b").empty());
        }
        std::filesystem::remove_all(m_drive.Native("b"));
    }
}

TEST_F(TxFileKernelTest, LinkResetDeletesFilesBeingReceived) {
    m_drive.MakeFile("a/f", kBlockSize + 1, 3);
    m_receiver.m_table.Add(MakeReceiveEntry(9, 4, ScratchDrive::Windows("b/f"),
                                            TransferKind::GroupMember, TransferRole::TakingUpload));
    m_kernel.AddDownloadGroup(4, {{9, ScratchDrive::Windows("a/f")}});
    std::uint32_t error = 0, failed = 0;
    ASSERT_TRUE(m_kernel.DoMultiFileJob(4, false, error, failed, 0));
    m_kernel.GenerateTxBuffer(LinkQueues::kFastQueueLimit);
    Deliver();
    EXPECT_EQ(m_receiver.m_kernel.Written(9), kBlockSize);
    m_kernel.Reset();
    m_receiver.m_kernel.Reset();
    EXPECT_TRUE(m_drive.Names("b").empty());
    EXPECT_FALSE(m_kernel.GenerateTxBuffer(LinkQueues::kFastQueueLimit));
}

TEST_F(TxFileKernelTest, ContinueOnErrorReportsTheFailedFileAndGoesOn) {
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        Log().clear();
        const std::uint32_t multiId = goOn ? 60 : 61;
        const std::uint32_t base = goOn ? 10 : 20;
        m_drive.MakeFile("a/big", kBigFileThreshold, 1);
        m_drive.MakeFile("a/small", 100, 2);
        const std::vector<FileListEntry> entries = {{base + 1, ScratchDrive::Windows("a/big")},
                                                    {base + 2, ScratchDrive::Windows("a/none")},
                                                    {base + 3, ScratchDrive::Windows("a/small")}};
        for (const FileListEntry& e : entries)
            m_receiver.m_table.Add(MakeReceiveEntry(
                e.m_singleId, multiId, ScratchDrive::Windows("b/" + std::to_string(e.m_singleId)),
                TransferKind::GroupMember, TransferRole::TakingUpload));
        m_kernel.AddModuleGroup(multiId, 0x1001, goOn, entries);
        std::uint32_t error = 0, failed = 0;
        ASSERT_TRUE(m_kernel.DoMultiFileJob(multiId, false, error, failed, 0x1001));
        Pump();

        std::vector<Logged> expected = {{kRspFileData, base + 1, 1, 0},
                                        {kRspGroupError, base + 2, 0, 2}};
        if (goOn) {
            expected.push_back({kRspFileData, base + 3, 1, 0});
            expected.push_back({kRspGroupDone, 0, 0, 0});
        }
        EXPECT_EQ(Log(), expected);
        EXPECT_EQ(m_drive.Exists("b/" + std::to_string(base + 3)), goOn);
        EXPECT_EQ(m_kernel.PendingCount() + m_kernel.SmallFileCount(), 0u);
    }
}

// A file written to between its blocks would arrive as neither its old content nor its new.
TEST_F(TxFileKernelTest, FileThatShrinksOrChangesWhileSentFailsOnBothSides) {
    const struct {
        const char* what;
        std::uint32_t error;
        void (*change)(const std::filesystem::path&);
    } changes[] = {
        {"shrinks", platform::win32::kHandleEof,
         [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 100); }},
        {"is rewritten", platform::win32::kFileChanged,
         [](const std::filesystem::path& file) {
             const auto written = std::filesystem::last_write_time(file);
             std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << "new";
             std::filesystem::last_write_time(file, written + std::chrono::seconds(2));
         }},
    };
    std::uint32_t id = 30;
    for (const auto& change : changes) {
        for (const bool upload : {true, false}) {
            SCOPED_TRACE(std::string(change.what) + (upload ? ", upload" : ", download"));
            Log().clear();
            ++id;
            m_drive.MakeFile("a/s", kBlockSize + 10, 1);
            m_receiver.m_table.Add(MakeReceiveEntry(id, 0, ScratchDrive::Windows("b/s"),
                                                    TransferKind::Single,
                                                    TransferRole::TakingUpload));
            std::uint64_t size = 0;
            std::uint32_t error = 0;
            ASSERT_TRUE(
                m_kernel.AddSingleFile({ScratchDrive::Windows("a/s"), id, upload}, size, error));
            m_kernel.GenerateTxBuffer(LinkQueues::kFastQueueLimit);
            Deliver();
            change.change(m_drive.Native("a/s"));
            Pump();
            ASSERT_EQ(Log().size(), 2u);
            EXPECT_EQ(Log()[1],
                      (Logged{upload ? kReqUploadAbort : kRspFileError, id, 0, change.error}));
            if (upload) {
                EXPECT_EQ(m_events.m_failed.back(),
                          (std::pair<std::uint32_t, std::uint32_t>{id, change.error}));
                EXPECT_TRUE(m_drive.Names("b").empty()); // the abort deleted the staging file
            }
            m_receiver.m_kernel.Discard(id);
            m_receiver.m_table.Drop(id, true);
            EXPECT_TRUE(m_drive.Names("b").empty());
        }
    }
}

TEST_F(TxFileKernelTest, SingleFilesInlineEmptyAndTwice) {
    m_drive.MakeFile("a/inline", 0xFC00, 1);
    m_drive.MakeFile("a/over", 0xFC01, 2);
    m_drive.MakeFile("a/empty", 0, 3);
    Bytes content;
    std::uint64_t size = 0;
    std::uint32_t error = 0;
    ASSERT_TRUE(
        m_kernel.AddSingleFile({ScratchDrive::Windows("a/inline"), 1}, size, error, &content));
    EXPECT_EQ(content, m_drive.ReadFile("a/inline"));
    ASSERT_TRUE(
        m_kernel.AddSingleFile({ScratchDrive::Windows("a/empty"), 2}, size, error, &content));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(m_kernel.BigFileCount(), 0u);
    ASSERT_TRUE(
        m_kernel.AddSingleFile({ScratchDrive::Windows("a/over"), 3}, size, error, &content));
    EXPECT_EQ(m_kernel.BigFileCount(), 1u);
    EXPECT_FALSE(m_kernel.AddSingleFile({ScratchDrive::Windows("a/over"), 3}, size, error));
    EXPECT_EQ(error, 183u);
    EXPECT_FALSE(m_kernel.AddSingleFile({ScratchDrive::Windows("a/missing"), 4}, size, error));
    EXPECT_EQ(error, 2u);
}

// A download whose receiving disk fills up: the block fails, nothing is left behind and
// an existing target keeps its content.
TEST_F(TxFileKernelTest, DownloadOntoAFullDiskFailsCleanly) {
    ScratchDrive target;
    FaultyStore full(target.Store());
    full.FailWritesAfter(1000);
    TransferTable table(full);
    TxFileEvents events;
    LinkQueues queues{1};
    LinkState state;
    TxFileKernel receiver(m_trace, queues, state, table, full, events);
    const auto old = target.MakeFile("f", 10, 1);
    std::vector<std::uint8_t> data(5000, 7);
    EXPECT_EQ(receiver.WriteBlock({1, 0, ScratchDrive::Windows("f")}, data, 1, 1), 112u);
    EXPECT_EQ(receiver.ReceiveCount(), 0u);
    EXPECT_EQ(target.ReadFile("f"), old);
    EXPECT_EQ(target.Names(""), std::vector<std::string>{"f"});
}

} // namespace
} // namespace pontix
