#pragma once

// The transmit file kernel: moves file contents from this PC to the other. It keeps the
// files waiting to be sent, cuts big files into data blocks that take turns, packs small
// files into batches, runs groups (multi ids) file after file and reports their end. It
// also keeps the receive side: the downloaded files being written, one per single id.
//
// Locks: the generator lock (one block producer at a time, it owns the send buffer), the
// batch lock, then one list lock at a time, then the link's send lock; never in another
// order.

#include "app/trace.h"
#include "link/link_queues.h"
#include "link/link_state.h"
#include "protocol/file_object.h"
#include "protocol/group_messages.h"
#include "protocol/stale_staging.h"
#include "protocol/transfer_table.h"
#include "protocol/tx_file_events.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pontix {

// A file that is sent on its own (REQ_DOWNLOAD_FILE served, or a single upload).
struct SingleFileSend {
    std::u16string m_path{}; // on this PC
    std::uint32_t m_singleId = 0;
    bool m_upload = false;
    // The other side's name of the file, when it is to set the file's times (uploads).
    std::optional<std::u16string> m_timesName{};
};

// A file of a group, waiting to be opened.
struct GroupFileSend {
    std::uint32_t m_multiId = 0;
    std::uint32_t m_singleId = 0;
    std::u16string m_path{};      // on this PC
    std::u16string m_otherPath{}; // on the other PC, may be empty
    std::uint16_t m_whoId = 0;
    bool m_upload = false;
    bool m_continueOnError = false;
};

// An upload of a group: this PC's file and its target on the other PC.
struct UploadGroupFile {
    std::uint32_t m_singleId = 0;
    std::u16string m_localPath{};
    std::u16string m_targetPath{};
};

// Where a downloaded file goes.
struct ReceiveTarget {
    std::uint32_t m_singleId = 0;
    std::uint32_t m_multiId = 0;
    std::u16string m_path{};
};

class TxFileKernel {
public:
    TxFileKernel(Trace& trace, LinkQueues& queues, LinkState& state, TransferTable& table,
                 TransferFileStore& store, TxFileEvents& events);
    TxFileKernel(const TxFileKernel&) = delete;
    TxFileKernel& operator=(const TxFileKernel&) = delete;

    // Opens a file to send on its own. Refuses (183) a single id that is being sent or
    // received. Size 0: nothing to send. Up to kInlineFileMax bytes with `inlineContent`:
    // the whole file is read into it and nothing more is sent. Otherwise the file joins the
    // big files. `size` is the file's size; false with `error` on failure.
    bool AddSingleFile(const SingleFileSend& file, std::uint64_t& size, std::uint32_t& error,
                       Bytes* inlineContent = nullptr);

    // Group entries (started by DoMultiFileJob). Downloads served for REQ_DOWNLOAD_FILES;
    // a module's download (who id, continue-on-error); this PC's uploads, which are also
    // entered in the transfer table.
    void AddDownloadGroup(std::uint32_t multiId, const std::vector<FileListEntry>& entries);
    void AddModuleGroup(std::uint32_t multiId, std::uint16_t whoId, bool continueOnError,
                        const std::vector<FileListEntry>& entries);
    void AddUploadGroup(std::uint32_t multiId, const std::vector<UploadGroupFile>& files);

    // Starts the next files of a group: small ones until a big one, which the others then
    // wait behind. False with the error and single id of a file that cannot be opened
    // (that file is taken off the group).
    bool DoMultiFileJob(std::uint32_t multiId, bool upload, std::uint32_t& error,
                        std::uint32_t& singleId, std::uint16_t whoId);

    // Produces data messages until the link's queue holds `targetDepth` frames, but never
    // more than kMaxQueuedFileFrames (plus the block under way). The queue length
    // afterwards, or nothing when no file was waiting.
    std::optional<std::size_t> GenerateTxBuffer(std::size_t targetDepth);
    // Generates at once when the queue is short of its limit and no generation runs.
    void Kick();
    // Sends one batch of the group's small files.
    bool DoSmallFile(std::uint32_t multiId);
    // True when no file of the group waits or is being sent.
    bool CheckFinishAllMutiGroupTxBuffer(std::uint32_t multiId);

    // Removal from the send side (nothing more of those files is sent).
    void RemoveSingle(std::uint32_t singleId);
    void RemoveGroup(std::uint32_t multiId);
    // Link down: every list emptied, files being received deleted.
    void Reset();

    // Receive side. Block 1 opens the file (into its staging file, after removing staging
    // files that ended transfers left in that folder); later blocks must
    // follow in order. On an error the partly written file is deleted and the file is
    // forgotten. 0 or the Windows error.
    std::uint32_t WriteBlock(const ReceiveTarget& target, ByteView data, std::uint32_t blockNumber,
                             std::uint32_t blockCount);
    // The last block was written: the file takes its target's place (an incomplete file is
    // deleted instead). 0 or the Windows error.
    std::uint32_t Close(std::uint32_t singleId);
    void Discard(std::uint32_t singleId);
    void CloseGroupAndDelete(std::uint32_t multiId);
    std::optional<std::uint64_t> Written(std::uint32_t singleId) const;

    std::size_t BigFileCount() const;
    std::size_t SmallFileCount() const;
    std::size_t PendingCount() const;
    std::size_t ReceiveCount() const;

    // One block of a big file: a new block joins while fewer frames wait, so between one and
    // two blocks (8-16 MB, 50 ms or more at any bridge speed) are always queued, enough to
    // keep the link busy between two refills of the transmit-file-data thread (10 ms
    // apart), while the sender's frames and their recycled buffers stay near 16 MB.
    static constexpr std::size_t kMaxQueuedFileFrames = 128;

private:
    using FilePtr = std::shared_ptr<FileObject>;
    struct JobResult {
        bool m_ok = true;
        std::uint32_t m_error = 0;
        std::uint32_t m_singleId = 0;
        std::u16string m_path{};
    };
    enum class BlockOutcome { More, Last, ReadFailed, Dropped };

    PeerMode Mode() const;
    bool Running() const { return m_state.runTxFileData.load(); }
    std::size_t QueueDepth() const { return m_queues.m_lstTxData.Size(); }

    std::optional<std::size_t> GenerateLocked(std::size_t targetDepth);
    BlockOutcome SendNextBlock(FileObject& file, std::uint32_t& error);
    void FileSent(const FilePtr& file);
    void ReadFailed(const FilePtr& file, std::uint32_t error);
    void GroupCannotGoOn(const FileObjectIds& ids, JobResult failure);
    JobResult RunGroup(std::uint32_t multiId, bool upload, std::uint16_t whoId);
    std::uint32_t TxMultiFileInit(const GroupFileSend& entry, bool& big);
    bool DoSmallFileLocked(std::uint32_t multiId);
    void FinishGroupIfDone(std::uint32_t multiId, std::uint16_t whoId, bool upload);
    void AddGroupEntries(std::vector<GroupFileSend> entries);

    void Send(const Bytes& message);
    void SendGroupError(std::uint32_t multiId, std::uint32_t error, std::uint32_t singleId);
    void SendFileError(std::uint32_t singleId, std::uint32_t error);
    void SendUploadAbort(std::uint32_t singleId, std::uint32_t error);
    void SendCancelUploads(std::uint32_t multiId);
    void SendTimes(const FileObject& file);
    std::optional<std::u16string> ErrorText(std::uint32_t error) const;

    Trace& m_trace;
    LinkQueues& m_queues;
    LinkState& m_state;
    TransferTable& m_table;
    TransferFileStore& m_store;
    TxFileEvents& m_events;

    std::mutex m_generateLock; // guards m_sendBuffer
    // One block message, reused while files flow and given back when none is left: 8 MB
    // that an idle program need not hold.
    std::unique_ptr<std::uint8_t[]> m_sendBuffer;
    std::atomic<int> m_nesting{0};

    std::mutex m_batchLock; // guards m_smallBuffer
    Bytes m_smallBuffer;

    mutable std::mutex m_txFileLock;
    std::deque<FilePtr> m_lstTxFile;
    FilePtr m_sending; // the big file whose block is being produced, off the list

    mutable std::mutex m_smallLock;
    std::deque<FilePtr> m_lstSmallTxFile;

    mutable std::mutex m_pendingLock;
    std::deque<GroupFileSend> m_lstMultiTxFileInfo;

    // Groups still running; a group's end is reported once, by whoever takes it off.
    mutable std::mutex m_groupLock;
    std::set<std::uint32_t> m_groups;

    mutable std::mutex m_receiveLock;
    std::map<std::uint32_t, std::unique_ptr<FileObject>> m_receive;
    StaleStagingSweeper m_sweeper; // in the folder of each download that begins
};

} // namespace pontix
