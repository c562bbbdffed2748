#pragma once

// CSKernel: serves the other PC. The link's receive thread hands it every request (first
// byte below 0xA0); it carries the request out on this PC's files through the platform
// layer and answers with the messages of the remote command set. File data it serves goes
// through the transmit kernel; uploaded data is written through the upload writer.

#include "app/trace.h"
#include "link/kernel_dispatcher.h"
#include "link/link_queues.h"
#include "link/link_state.h"
#include "protocol/file_time_setter.h"
#include "protocol/group_messages.h"
#include "protocol/kernel_host.h"
#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"
#include "protocol/result_message.h"
#include "protocol/transfer_table.h"
#include "protocol/tx_file_kernel.h"
#include "protocol/upload_writer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace pontix {

namespace platform {
class FileSystem;
} // namespace platform

struct ServerKernelSettings {
    bool m_readOnly = false;    // ReadOnlyFlag: every change is refused with status 5
    std::uint8_t m_osClass = 7; // this PC's OS class, sent in the login answer
};

class CSKernel : public KernelDispatcher {
public:
    static constexpr int kStateLoggedOut = 1;
    static constexpr int kStateLoggedIn = 2;

    CSKernel(Trace& trace, LinkQueues& queues, LinkState& state, TransferTable& table,
             TransferFileStore& store, TxFileKernel& transmit, UploadWriter& writer,
             const platform::FileSystem& files, KernelHost& host, ServerKernelSettings settings);
    CSKernel(const CSKernel&) = delete;
    CSKernel& operator=(const CSKernel&) = delete;

    // KernelDispatcher: one request (or one packet of a batch).
    int Dispatch(const std::uint8_t* packet, std::size_t available, std::size_t& consumed) override;

    // Sends RSP_GROUP_DONE; called by this kernel and by the transmit kernel.
    void txl_MultiFileFinish(std::uint32_t multiId, std::uint16_t whoId);

    // Link down: the transmit kernel's lists and the identity (the link empties its own
    // queues and sessions).
    void Reset();

    // Sends the drive list (and, before it, the special folders) while logged in.
    void SendDriveList();

    // The link is gone: uploads that were not finished never will be; their partly written
    // files are deleted.
    void DropUnfinishedUploads();

    void SetReadOnly(bool readOnly) { m_readOnly.store(readOnly); }
    bool ReadOnly() const { return m_readOnly.load(); }
    int State() const { return m_state.load(); }
    std::string Identity() const;
    // Run when a logout with the right identity arrives (the client kernel forgets the
    // other PC's drives).
    void SetRemoteLogoutAction(std::function<void()> action);
    // Run when a login arrives, before it is answered: the other PC starts a new session,
    // so nothing of its former one will ever be finished.
    void SetPeerLoginAction(std::function<void()> action);

    // The answer senders the transmit kernel and the file reader share.
    void SendFileError(std::uint32_t singleId, std::uint32_t error);
    void SendGroupError(std::uint32_t multiId, std::uint32_t error, std::uint32_t singleId);

private:
    PeerMode Mode() const;
    void Send(const Bytes& message);
    void SendResult(ResultAnswer answer);
    void SendResult(std::uint8_t code, std::uint8_t status, std::uint32_t id = 0,
                    std::uint32_t error = 0);
    std::optional<std::u16string> ErrorText(std::uint32_t error) const;
    void Drop(std::uint8_t code, const char* why);

    bool HandleLogin(ByteView message);
    bool HandleLogout(ByteView message);
    bool HandleList(ByteView message, bool current);
    bool HandleDelete(ByteView message);
    bool HandleMakeFolder(ByteView message);
    bool HandleRename(ByteView message);
    bool HandleUploadBegin(ByteView message);
    bool HandleUploadData(ByteView message, std::size_t& consumed);
    bool HandleDownloadFile(ByteView message);
    bool HandleUploadAbort(ByteView message);
    bool HandleForgetTransfer(ByteView message, std::size_t& consumed);
    bool HandleDownloadAbort(ByteView message);
    bool HandleDownloadFiles(ByteView message);
    bool HandleModuleDownload(ByteView message);
    bool HandleCancelDownloads(ByteView message);
    bool HandleUploadFiles(ByteView message);
    bool HandleUploadCheck(ByteView message);
    bool HandleCancelUploads(ByteView message);
    bool HandleMakeFolders(ByteView message);
    bool HandleSignal(ByteView message);
    bool HandleModuleData(ByteView message);
    bool HandleFileTimes(ByteView message, std::size_t& consumed);
    bool HandleErrorTexts(ByteView message);
    bool HandleExtraXml(ByteView message);

    void SendSpecialFolders();
    void SendDrives();
    // Creates the folder and any missing folders above it; 0 or the Windows error.
    std::uint32_t MakeFolderChain(const std::u16string& path);
    // Renames with the statuses of REQ_RENAME; `error` gets the Windows error.
    std::uint8_t RenameFile(const std::u16string& from, const std::u16string& to,
                            std::uint32_t& error);

    Trace& m_trace;
    LinkQueues& m_queues;
    LinkState& m_linkState;
    TransferTable& m_table;
    TransferFileStore& m_store;
    TxFileKernel& m_transmit;
    UploadWriter& m_writer;
    FileTimeSetter m_times;
    const platform::FileSystem& m_files;
    KernelHost& m_host;
    const std::uint8_t m_osClass;
    std::atomic<bool> m_readOnly;

    mutable std::mutex m_sessionLock; // guards the session fields below
    std::string m_identity;
    std::u16string m_rememberedFolder;
    std::function<void()> m_remoteLogoutAction;
    std::function<void()> m_peerLoginAction;
    std::mutex m_uploadLock;           // guards m_uploads
    std::set<std::uint32_t> m_uploads; // single ids of uploads entered here
    std::atomic<int> m_state{kStateLoggedOut};
    std::atomic<bool> m_drivesSent{false};
};

} // namespace pontix
