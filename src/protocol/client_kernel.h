#pragma once

// CCKernel: this PC's side of every request it makes to the other PC. One operation per
// request builds the message and hands it to the link; one handler per answer keeps what
// the answers report, writes downloaded files through the transmit kernel's receive side,
// and wakes the operation that waits (ReplySignal).

#include "app/trace.h"
#include "link/kernel_dispatcher.h"
#include "link/link_queues.h"
#include "link/link_state.h"
#include "protocol/data_block.h"
#include "protocol/drive_messages.h"
#include "protocol/file_time_setter.h"
#include "protocol/group_messages.h"
#include "protocol/kernel_host.h"
#include "protocol/listing_messages.h"
#include "protocol/peer_mode.h"
#include "protocol/reply_signal.h"
#include "protocol/transfer_table.h"
#include "protocol/tx_file_kernel.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pontix {

// Why a waiting operation failed: the Windows error, a second code, and a text for the user.
struct ErrorDetails {
    std::uint32_t m_error = 0;
    std::uint32_t m_secondCode = 0;
    bool m_valid = false;
    std::string m_message{};
};

// A file to fetch from the other PC: its path there and where it goes here, with the
// attributes and times (local FILETIME) that it gets once written, when known.
struct DownloadItem {
    std::uint32_t m_singleId = 0;
    std::u16string m_remotePath{};
    std::u16string m_localPath{};
    std::optional<FileTimesValues> m_times{};
};

class CCKernel : public KernelDispatcher {
public:
    static constexpr int kStateLoggedOut = 1;
    static constexpr int kStateIdle = 2;
    static constexpr int kStateReceiving = 3;
    // The reply status of an operation that the link's loss ended.
    static constexpr int kStatusLinkLost = 10;

    CCKernel(Trace& trace, LinkQueues& queues, LinkState& state, TransferTable& table,
             TransferFileStore& store, TxFileKernel& transmit, KernelHost& host,
             std::uint8_t osClass);
    CCKernel(const CCKernel&) = delete;
    CCKernel& operator=(const CCKernel&) = delete;

    int Dispatch(const std::uint8_t* packet, std::size_t available, std::size_t& consumed) override;

    // ---- request operations: true when the link took the message
    bool Login(const std::string& identity);
    bool DoLogout(const std::string& identity);
    bool ListFolder(const std::u16string& path);
    bool DeleteFolder(const std::u16string& path, std::uint32_t singleId);
    bool DeleteFile(const std::u16string& path, std::uint32_t singleId);
    bool MakeFolder(const std::u16string& path, std::uint32_t singleId);
    bool Rename(const std::u16string& oldPath, const std::u16string& newPath,
                std::uint32_t singleId);
    // Opens the local file for its size and enters the transfer; the data follows when the
    // other side answers status 0.
    bool UploadBegin(const std::u16string& localPath, const std::u16string& targetPath,
                     bool replace, std::uint32_t singleId);
    bool DownloadFile(const DownloadItem& item);
    bool UploadAbort(std::uint32_t singleId, std::uint32_t error);
    bool DownloadAbort(std::uint32_t singleId, std::uint32_t error);
    bool CancelDownloads(std::uint32_t multiId, std::uint32_t error);
    bool CancelUploads(std::uint32_t multiId);
    bool DownloadFiles(std::uint32_t multiId, const std::vector<DownloadItem>& items);
    // Announces the files, then has the transmit kernel send them.
    bool UploadFiles(std::uint32_t multiId, const std::vector<UploadGroupFile>& files);
    bool UploadCheck(std::uint32_t singleId, std::uint64_t totalSize, bool checkFileSystem,
                     const std::vector<FileListEntry>& targets);
    bool ModuleDownload(std::uint32_t multiId, std::uint16_t whoId, bool continueOnError,
                        const std::vector<FileListEntry>& entries);
    bool ModuleData(const std::string& moduleName, const std::string& xml);
    bool FileTimes(const std::u16string& name, const FileTimesValues& values);
    bool ExtraXml(const std::string& xml, bool ahead = false);

    // ---- the link
    // The link went down: every waiting operation fails, the remote lists are emptied.
    void LinkDown();
    // The other PC logged in again without this side seeing the link go down (it saw a
    // loss that did not reach this side, and emptied its kernels): operations still under
    // way with it fail as on a link loss; the login at it stays. Nothing happens when no
    // transfer is under way.
    void PeerSessionRestarted();
    // Forgets the other PC's drives (a logout, on either side).
    void ClearRemoteDrives();

    // ---- completions the transmit kernel reports for uploads made from here
    void UploadSent(std::uint32_t singleId);
    void UploadFailed(std::uint32_t singleId, std::uint32_t multiId, std::uint32_t error,
                      const std::u16string& path);

    // ---- what the answers report
    ReplySignal& ReplyEvent() { return m_reply; }
    ReplySignal& AnswerEvent() { return m_answer; }
    ErrorDetails LastError() const;
    std::vector<DriveRecord> RemoteDrives() const;
    ListingAnswer RemoteListing() const;
    std::vector<std::uint32_t> ExistingTargets() const;
    bool RemoteReadOnly() const { return m_remoteReadOnly.load(); }
    int ClientState() const { return m_clientState.load(); }
    bool LoggedIn() const { return m_loggedIn.load(); }
    // The files this PC's transfers read and write (drives, and shares where reached).
    TransferFileStore& Store() { return m_store; }
    std::uint64_t FilesCompleted() const { return m_filesCompleted.load(); }
    std::uint64_t BytesCompleted() const { return m_bytesCompleted.load(); }
    // Blocks done of the file under way in a single transfer or a group (see TransferTable).
    std::optional<BlockProgress> TransferProgress(std::uint32_t id) const {
        return m_table.ProgressOf(id);
    }

private:
    PeerMode Mode() const;
    bool Send(const std::optional<Bytes>& message, bool ahead = false);
    void SetReply(int status, std::uint32_t value = 0);
    void FailOperationsUnderWay();
    void SetError(std::uint32_t error, std::uint32_t second, std::string message);
    // A new operation starts: the text composed for an earlier failure is not its text.
    void ForgetComposedMessage();
    void FailWithCopyError(const std::u16string& path, std::uint32_t error, std::uint32_t value);
    void CountFile(std::uint64_t size);
    void FinishLocalFile(const TransferEntry& entry);
    void Notice(const TransferEntry& entry, const std::string& xml);
    std::string NoticeIds(const char* command, const TransferEntry& entry) const;
    bool WaitsFor(std::uint32_t multiId);
    void StopWaiting(std::uint32_t multiId);
    std::u16string UploadTarget(std::uint32_t multiId, std::uint32_t singleId) const;

    bool HandleResult(ByteView message);
    bool HandleListing(ByteView message);
    bool HandleDrives(ByteView message);
    bool HandleSpecialFolders(ByteView message);
    bool HandleFileData(ByteView message, std::size_t& consumed);
    bool PipelineBlock(const DataBlockHead& head, ByteView data);
    bool HandleZeroFiles(ByteView message);
    bool HandleMissingFiles(ByteView message);
    bool HandleGroupDone(ByteView message);
    bool HandleGroupError(ByteView message);
    bool HandleFileError(ByteView message);
    bool HandleUploadCheck(ByteView message);

    Trace& m_trace;
    LinkQueues& m_queues;
    LinkState& m_linkState;
    TransferTable& m_table;
    TransferFileStore& m_store;
    TxFileKernel& m_transmit;
    FileTimeSetter m_times;
    KernelHost& m_host;
    const std::uint8_t m_osClass;

    std::atomic<bool> m_loggedIn{false};
    std::atomic<int> m_clientState{kStateLoggedOut};
    std::atomic<std::uint32_t> m_currentSingleId{0};
    std::atomic<bool> m_remoteReadOnly{false};
    std::atomic<bool> m_batchDone{true};
    std::atomic<std::uint64_t> m_filesCompleted{0};
    std::atomic<std::uint64_t> m_bytesCompleted{0};

    ReplySignal m_reply;
    ReplySignal m_answer;

    mutable std::mutex m_errorLock;
    ErrorDetails m_error;

    mutable std::mutex m_remoteLock; // the remote lists
    std::vector<DriveRecord> m_remoteDrives;
    ListingAnswer m_remoteListing;
    std::vector<std::uint32_t> m_existing;

    std::mutex m_receiveLock; // blocks and their completion, one at a time

    mutable std::mutex m_waitLock;
    std::set<std::uint32_t> m_waitingGroups;
    // The targets of this PC's upload groups under way, by group and single id: a file's
    // entry is gone once it is sent, but the other side's failure to write it names it.
    std::map<std::uint32_t, std::map<std::uint32_t, std::u16string>> m_uploadTargets;
};

} // namespace pontix
