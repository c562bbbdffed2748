#pragma once

#include "hosts/base_host.h"
#include "hosts/host_texts.h"
#include "hosts/remote_host_ids.h"
#include "hosts/this_pc_files.h"
#include "protocol/client_kernel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

struct LinkState;

// Which way the running copy goes: the copy driver notes it before it calls the host.
enum class TransferDirection { Upload, Download };

// The other PC as the remote host reaches it.
struct RemoteHostLink {
    CCKernel& m_client;
    LinkState& m_state;
    TransferIdSource& m_ids;
};

// How long the remote host waits (the defaults are the program's; tests shorten them).
struct RemoteHostTimes {
    std::chrono::milliseconds m_shortWait{180'000};       // folder creation, rename
    std::chrono::milliseconds m_pollSlice{10};            // one turn of the polled wait
    std::chrono::milliseconds m_middleTimeout{3'600'000}; // polled wait without progress
    std::chrono::milliseconds m_listingSlice{500};
    std::chrono::milliseconds m_listingLimit{180'000};
    std::chrono::milliseconds m_abortPause{200}; // after a cancel request is sent
};

// The host of the other PC: every operation becomes requests of the remote file service,
// sent through the client kernel; the operation waits until the answers end it and returns
// the error text (empty on success) or the list.
class CRemoteHost : public CBaseHost {
public:
    CRemoteHost(const HostServices& services, RemoteHostLink link, RemoteHostTimes times = {});

    std::string MakeDirectory(const std::string& path, const std::u16string& widePath) override;
    std::string CopyMultiFile_Download(const std::string& text, std::vector<TransferItem>& items,
                                       bool job) override;
    std::string CopyMultiFile_Upload(const std::string& text, std::vector<TransferItem>& items,
                                     bool move) override;
    std::string RenameW(const std::u16string& oldPath, const std::u16string& newPath) override;
    std::vector<CDriveItem> GetDriveList() override;
    FileList GetFileList(const std::string& folder, const std::u16string& wideFolder,
                         bool showErrors) override;
    // Uploads a folder of this PC, or downloads one of the other PC (see the direction).
    std::string CopyChildTree(const std::string& folder, const std::u16string& wideFolder,
                              bool move, bool job) override;
    std::string CopyOneFile(const std::string& file, const std::u16string& wideFile,
                            bool move) override;
    std::string DeleteOneFile(const std::string& file, const std::u16string& wideFile,
                              bool& folderMayGo) override;
    std::string DeleteChildTree(const std::string& folder, const std::u16string& wideFolder,
                                bool& folderMayGo) override;

    // The download form of the tree copy: the remote folder comes to this PC.
    std::string CopyChildTree_Download(const std::string& folder, const std::u16string& wideFolder,
                                       bool move, bool job);

    void NoteDirection(TransferDirection direction) { m_direction.store(direction); }
    TransferDirection Direction() const { return m_direction.load(); }

    // Formats the text of `key` with `name` and the current error text, and keeps the result
    // as the error text (where the pipe service reads it).
    void BuildErrorMessageUnicodeString(const char* key, unsigned id, const std::string& name);
    void BuildErrorMessageUnicodeString(const char* key, unsigned id, const std::string& oldName,
                                        const std::string& newName);

    // Whether the other PC can be reached now.
    bool LinkUp() const;

private:
    enum class WaitKind { GroupDownload, GroupUpload, SingleDownload, SingleUpload, Tree, Other };
    // A file of this PC's side of a transfer, through the transfers' own file access (which
    // reaches shares too); the last error on failure.
    std::optional<platform::FileInfo> LocalInfo(const std::u16string& path);
    // How a wait ended: the reply status (also kept in m_FileOprStatus) and, when this side
    // gave up waiting, the Windows error that stands for it.
    struct WaitOutcome {
        int m_status = 0;
        std::uint32_t m_localError = 0;
    };
    // What a replace question shows.
    struct ReplaceFacts {
        std::string m_targetPath;
        std::uint32_t m_targetAttributes = 0;
        std::string m_targetSize, m_targetTime, m_sourceSize, m_sourceTime;
    };
    enum class ReplaceDecision { Copy, Skip, Stop };

    HostTexts Errors() const;
    std::uint32_t NextId() { return m_link.m_ids.Next(); }
    // Waits for the reply to the single request just sent.
    WaitOutcome ShortWait();
    // Waits for the reply whose value is `id` (or 0); the person's abort cancels the request.
    // Tells the other side that this side stopped waiting for the transfer.
    void CancelWait(std::uint32_t id, WaitKind kind);
    // The refusal of a path the request's length field cannot hold; nothing when it fits.
    std::optional<std::string> TooLongForRequest(const std::u16string& path);
    WaitOutcome PolledWait(std::uint32_t id, WaitKind kind, bool withTimeLimit);
    // Moves whenever the transfer makes progress.
    std::uint64_t ProgressMark() const;
    // The error text of a wait's end; "" for success.
    std::string ResultText(const WaitOutcome& outcome, std::uint32_t groupId, WaitKind kind);
    // The reason alone, for the texts that wrap it.
    std::string ReasonOf(const WaitOutcome& outcome);
    std::string UploadCheckText(const WaitOutcome& check);
    // Asks the other PC to delete a file or a folder and waits; "" or the delete failure text.
    std::string DeleteRemote(const std::u16string& path, bool folder);
    std::string OffLineText();
    std::string UserAbortText();
    void ProgressText(const char* key, unsigned id, const std::string& name);

    // Asks before an existing target is replaced; a Stop leaves its text in `error`.
    ReplaceDecision ConfirmReplace(const ReplaceFacts& facts, std::string& error);
    // An upload's target on the other PC, with its size, time and attributes as a listing
    // of its folder shows them; `listings` keeps the folders listed during one group.
    ReplaceDecision ConfirmRemoteTarget(const std::u16string& target, std::uint64_t sourceSize,
                                        platform::FileTime sourceTime,
                                        std::map<std::u16string, ListingAnswer>& listings,
                                        std::string& error);
    // A download's target on this PC.
    ReplaceDecision ConfirmLocalTarget(const std::u16string& target, const TransferItem& source,
                                       std::string& error);

    // A copy gathers the files of several folders into one group (`batch`), sent once it
    // is full and at the end of the tree, so that a tree of small folders does not wait for
    // a check and a group's end after every folder. A move sends each folder's files before
    // the folder goes (`batch` null).
    std::string UploadTree(const std::u16string& folder, bool move, bool job,
                           std::vector<TransferItem>* batch);
    std::string UploadBatch(std::vector<TransferItem>& batch);
    // `kept` tells whether a file below the folder was kept here, so that its source and
    // the folders above it stay on the other PC. For a move, a folder with a kept file
    // deletes on the other PC what arrived of it; one without is left for its parent to
    // delete whole.
    // A copy gathers files into `batch` as an upload does; a move downloads each folder's
    // files at once (`batch` null), as what is kept decides what goes on the other PC.
    std::string DownloadTree(const std::u16string& folder, bool job, bool move, bool& kept,
                             std::vector<TransferItem>* batch);
    std::string DownloadBatch(std::vector<TransferItem>& batch, bool job);
    std::string DeleteLocalSource(const std::u16string& path);
    // The listing of a remote folder; nothing on failure (`error` set, or `linkLost`).
    std::optional<ListingAnswer> ListRemote(const std::u16string& folder, bool showErrors,
                                            std::string& error, bool& linkLost);

    RemoteHostLink m_link;
    RemoteHostTimes m_times;
    ThisPcFiles m_thisPc; // this PC's side of the trees, shares included
    std::atomic<TransferDirection> m_direction{TransferDirection::Upload};
};

} // namespace pontix
