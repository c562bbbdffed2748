#include "protocol/client_kernel.h"

#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "protocol/data_block.h"
#include "protocol/folder_messages.h"
#include "protocol/login_messages.h"
#include "protocol/misc_messages.h"
#include "protocol/module_messages.h"
#include "protocol/result_message.h"
#include "protocol/transfer_messages.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace pontix {

namespace {

namespace win32 = platform::win32;

constexpr std::uint32_t kMessageLoggedIn = 4025;
constexpr std::uint32_t kMessageRemoteListChanged = 4026;
constexpr std::uint32_t kMessageGroupFailed = 4028;
constexpr std::uint64_t kLargeUploadSize = 314'572'800;

std::string Hex(const std::u16string& path) {
    return platform::HexFromUtf16(path);
}

bool IsModuleWho(std::uint16_t whoId) {
    return (whoId & kWhoModuleBit) != 0 && whoId != kWhoModuleFetch && whoId != kWhoInstallFetch;
}

bool IsFetchWho(std::uint16_t whoId) {
    return whoId == kWhoModuleFetch || whoId == kWhoInstallFetch;
}

// "Copy to "<path>" fail!" and the reason, as the user reads it.
std::string CopyFailText(const std::u16string& path, std::uint32_t error) {
    return "Copy to \"" + platform::AnsiFromUtf16(path) +
           "\" fail!\r\nReason:" + platform::SystemErrorText(error);
}

} // namespace

CCKernel::CCKernel(Trace& trace, LinkQueues& queues, LinkState& state, TransferTable& table,
                   TransferFileStore& store, TxFileKernel& transmit, KernelHost& host,
                   std::uint8_t osClass)
    : m_trace(trace), m_queues(queues), m_linkState(state), m_table(table), m_store(store),
      m_transmit(transmit), m_times(store), m_host(host), m_osClass(osClass) {}

PeerMode CCKernel::Mode() const {
    return static_cast<PeerMode>(m_linkState.peerMode.load());
}

bool CCKernel::Send(const std::optional<Bytes>& message, bool ahead) {
    if (!message)
        return false;
    // Messages go without end marks: the transmit line needs no nudge, and the other
    // side's server kernel would only log each mark as an unknown command.
    if (ahead)
        return m_queues.PutTxDataFirst(message->data(), message->size(), false) != 0;
    return m_queues.PutTxData(message->data(), message->size(), false) != 0;
}

// ---------------------------------------------------------------- requests

bool CCKernel::Login(const std::string& identity) {
    return Send(BuildLoginRequest({m_osClass, kCodePageUtf8, identity}));
}

bool CCKernel::DoLogout(const std::string& identity) {
    const bool sent = Send(BuildLogoutRequest({identity}));
    ClearRemoteDrives();
    m_host.PostFrameMessage(kMessageRemoteListChanged, 0, 0);
    return sent;
}

bool CCKernel::ListFolder(const std::u16string& path) {
    ForgetComposedMessage();
    return Send(BuildListFolderRequest({ToPeerPath(path, Mode(), PathUse::Listing)}));
}

bool CCKernel::DeleteFolder(const std::u16string& path, std::uint32_t singleId) {
    ForgetComposedMessage();
    return Send(BuildDeleteRequest({kReqDeleteFolder, singleId, ToPeerPath(path, Mode())}));
}

bool CCKernel::DeleteFile(const std::u16string& path, std::uint32_t singleId) {
    ForgetComposedMessage();
    return Send(BuildDeleteRequest({kReqDeleteFile, singleId, ToPeerPath(path, Mode())}));
}

bool CCKernel::MakeFolder(const std::u16string& path, std::uint32_t singleId) {
    ForgetComposedMessage();
    return Send(BuildMakeFolderRequest({singleId, ToPeerPath(path, Mode())}));
}

bool CCKernel::Rename(const std::u16string& oldPath, const std::u16string& newPath,
                      std::uint32_t singleId) {
    ForgetComposedMessage();
    return Send(
        BuildRenameRequest({singleId, ToPeerPath(oldPath, Mode()), ToPeerPath(newPath, Mode())}));
}

bool CCKernel::UploadBegin(const std::u16string& localPath, const std::u16string& targetPath,
                           bool replace, std::uint32_t singleId) {
    ForgetComposedMessage();
    std::uint32_t error = 0;
    const auto info = m_store.Info(localPath, error);
    if (!info) {
        SetError(error, 0, CopyFailText(targetPath, error));
        return false;
    }
    if (info->size >= kLargeUploadSize)
        m_linkState.largeTransfer.store(true);
    TransferEntry entry = MakeTransferEntry(singleId, localPath, targetPath, info->size);
    entry.m_attributes = info->attributes;
    if (!m_table.Add(std::move(entry))) {
        SetError(win32::kAlreadyExists, 0, CopyFailText(targetPath, win32::kAlreadyExists));
        return false;
    }
    m_currentSingleId.store(singleId);
    UploadBeginRequest request;
    request.m_replaceAllowed = replace ? 1 : 0;
    request.m_singleId = singleId;
    request.m_fileSize = info->size;
    request.m_targetPath = ToPeerPath(targetPath, Mode());
    if (!Send(BuildUploadBeginRequest(request))) {
        m_table.Drop(singleId);
        return false;
    }
    return true;
}

bool CCKernel::DownloadFile(const DownloadItem& item) {
    ForgetComposedMessage();
    TransferEntry entry =
        MakeTransferEntry(item.m_singleId, item.m_localPath, item.m_remotePath, 0);
    entry.m_role = TransferRole::Downloading;
    if (item.m_times) {
        entry.m_attributes = item.m_times->m_attributes;
        entry.m_creationTime = item.m_times->m_creationTime;
        entry.m_lastAccessTime = item.m_times->m_lastAccessTime;
        entry.m_lastWriteTime = item.m_times->m_lastWriteTime;
    }
    if (!m_table.Add(std::move(entry)))
        return false;
    m_currentSingleId.store(item.m_singleId);
    if (!Send(BuildDownloadFileRequest(
            {item.m_singleId, ToPeerPath(item.m_remotePath, Mode()), item.m_localPath}))) {
        m_table.Drop(item.m_singleId);
        return false;
    }
    return true;
}

bool CCKernel::UploadAbort(std::uint32_t singleId, std::uint32_t error) {
    m_transmit.RemoveSingle(singleId);
    m_table.Drop(singleId);
    std::optional<std::u16string> text;
    if (CarriesErrStr(Mode()))
        text = platform::Utf16FromAnsi(platform::SystemErrorText(error));
    return Send(BuildAbortRequest({kReqUploadAbort, singleId, error, text}), true);
}

bool CCKernel::DownloadAbort(std::uint32_t singleId, std::uint32_t error) {
    m_transmit.Discard(singleId);
    m_table.Drop(singleId, true);
    std::optional<std::u16string> text;
    if (CarriesErrStr(Mode()))
        text = platform::Utf16FromAnsi(platform::SystemErrorText(error));
    return Send(BuildAbortRequest({kReqDownloadAbort, singleId, error, text}), true);
}

bool CCKernel::CancelDownloads(std::uint32_t multiId, std::uint32_t error) {
    std::optional<std::u16string> text;
    if (CarriesErrStr(Mode()))
        text = platform::Utf16FromAnsi(platform::SystemErrorText(error));
    const bool sent = Send(BuildCancelDownloadsRequest({multiId, error, text}), true);
    // What was being written here goes; nothing half written keeps a target's name.
    m_transmit.CloseGroupAndDelete(multiId);
    m_table.DropGroup(multiId, true);
    StopWaiting(multiId);
    return sent;
}

bool CCKernel::CancelUploads(std::uint32_t multiId) {
    m_transmit.RemoveGroup(multiId);
    m_table.DropGroup(multiId, false);
    StopWaiting(multiId);
    return Send(BuildCancelUploadsRequest({multiId}), true);
}

bool CCKernel::DownloadFiles(std::uint32_t multiId, const std::vector<DownloadItem>& items) {
    ForgetComposedMessage();
    FileListRequest request{kReqDownloadFiles, multiId, {}};
    for (const DownloadItem& item : items) {
        TransferEntry entry =
            MakeReceiveEntry(item.m_singleId, multiId, item.m_localPath, TransferKind::GroupMember,
                             TransferRole::Downloading);
        entry.m_otherPath = item.m_remotePath;
        if (item.m_times) {
            entry.m_attributes = item.m_times->m_attributes;
            entry.m_creationTime = item.m_times->m_creationTime;
            entry.m_lastAccessTime = item.m_times->m_lastAccessTime;
            entry.m_lastWriteTime = item.m_times->m_lastWriteTime;
        }
        m_table.Add(std::move(entry));
        request.m_entries.push_back({item.m_singleId, ToPeerPath(item.m_remotePath, Mode())});
    }
    {
        std::lock_guard lock(m_waitLock);
        m_waitingGroups.insert(multiId);
    }
    if (!Send(BuildFileListRequest(request))) {
        m_table.DropGroup(multiId, false);
        StopWaiting(multiId);
        return false;
    }
    return true;
}

bool CCKernel::UploadFiles(std::uint32_t multiId, const std::vector<UploadGroupFile>& files) {
    ForgetComposedMessage();
    FileListRequest request{kReqUploadFiles, multiId, {}};
    for (const UploadGroupFile& file : files)
        request.m_entries.push_back({file.m_singleId, ToPeerPath(file.m_targetPath, Mode())});
    {
        std::lock_guard lock(m_waitLock);
        m_waitingGroups.insert(multiId);
        auto& targets = m_uploadTargets[multiId];
        for (const UploadGroupFile& file : files)
            targets[file.m_singleId] = file.m_targetPath;
    }
    if (!Send(BuildFileListRequest(request))) {
        StopWaiting(multiId);
        return false;
    }
    m_transmit.AddUploadGroup(multiId, files);
    std::uint32_t error = 0, failedId = 0;
    if (!m_transmit.DoMultiFileJob(multiId, true, error, failedId, kWhoExplorer)) {
        // The transmit kernel reported the failure (UploadFailed) and told the other side.
        return true;
    }
    m_transmit.Kick();
    return true;
}

bool CCKernel::UploadCheck(std::uint32_t singleId, std::uint64_t totalSize, bool checkFileSystem,
                           const std::vector<FileListEntry>& targets) {
    ForgetComposedMessage();
    UploadCheckRequest request;
    request.m_singleId = singleId;
    request.m_totalSize = totalSize;
    request.m_checkFileSystem = checkFileSystem ? 1 : 0;
    for (const FileListEntry& target : targets)
        request.m_entries.push_back({target.m_singleId, ToPeerPath(target.m_path, Mode())});
    return Send(BuildUploadCheckRequest(request));
}

bool CCKernel::ModuleDownload(std::uint32_t multiId, std::uint16_t whoId, bool continueOnError,
                              const std::vector<FileListEntry>& entries) {
    ModuleDownloadRequest request;
    request.m_whoId = whoId;
    request.m_multiId = multiId;
    request.m_flag = continueOnError ? 1 : 0;
    for (const FileListEntry& entry : entries)
        request.m_entries.push_back({entry.m_singleId, ToPeerPath(entry.m_path, Mode())});
    return Send(BuildModuleDownloadRequest(request));
}

bool CCKernel::ModuleData(const std::string& moduleName, const std::string& xml) {
    return Send(BuildModuleDataRequest({moduleName, xml}));
}

bool CCKernel::FileTimes(const std::u16string& name, const FileTimesValues& values) {
    return Send(
        BuildFileTimesRequest({values.m_attributes, values.m_creationTime, values.m_lastAccessTime,
                               values.m_lastWriteTime, ToPeerPath(name, Mode())}));
}

bool CCKernel::ExtraXml(const std::string& xml, bool ahead) {
    return Send(BuildExtraXmlRequest({kReqExtraXml, xml}), ahead);
}

// ---------------------------------------------------------------- state

void CCKernel::SetReply(int status, std::uint32_t value) {
    m_reply.Set({status, value});
}

void CCKernel::SetError(std::uint32_t error, std::uint32_t second, std::string message) {
    std::lock_guard lock(m_errorLock);
    m_error = {error, second, true, std::move(message)};
}

void CCKernel::ForgetComposedMessage() {
    std::lock_guard lock(m_errorLock);
    m_error.m_message.clear();
}

ErrorDetails CCKernel::LastError() const {
    std::lock_guard lock(m_errorLock);
    return m_error;
}

void CCKernel::FailWithCopyError(const std::u16string& path, std::uint32_t error,
                                 std::uint32_t value) {
    SetError(error, 0, CopyFailText(path, error));
    SetReply(1, value);
}

std::vector<DriveRecord> CCKernel::RemoteDrives() const {
    std::lock_guard lock(m_remoteLock);
    return m_remoteDrives;
}

ListingAnswer CCKernel::RemoteListing() const {
    std::lock_guard lock(m_remoteLock);
    return m_remoteListing;
}

std::vector<std::uint32_t> CCKernel::ExistingTargets() const {
    std::lock_guard lock(m_remoteLock);
    return m_existing;
}

void CCKernel::ClearRemoteDrives() {
    std::lock_guard lock(m_remoteLock);
    m_remoteDrives.clear();
}

void CCKernel::LinkDown() {
    m_loggedIn.store(false);
    m_clientState.store(kStateLoggedOut);
    {
        std::lock_guard lock(m_remoteLock);
        m_remoteDrives.clear();
        m_remoteListing = {};
    }
    FailOperationsUnderWay();
}

void CCKernel::PeerSessionRestarted() {
    bool waiting = false;
    {
        std::lock_guard lock(m_waitLock);
        waiting = !m_waitingGroups.empty();
    }
    const bool underWay = waiting || m_table.Size() > 0 || m_transmit.BigFileCount() > 0 ||
                          m_transmit.SmallFileCount() > 0 || m_transmit.PendingCount() > 0 ||
                          m_transmit.ReceiveCount() > 0;
    if (!underWay)
        return;
    PX_TRACE(m_trace, TraceChannel::General,
             "PX::CCKernel the other PC logged in again: transfers under way end");
    FailOperationsUnderWay();
}

void CCKernel::FailOperationsUnderWay() {
    std::set<std::uint32_t> groups;
    {
        std::lock_guard lock(m_waitLock);
        groups.swap(m_waitingGroups);
        m_uploadTargets.clear();
    }
    // Nothing more will arrive: what was being received is deleted, not left half written.
    for (const std::uint32_t multiId : groups) {
        m_transmit.CloseGroupAndDelete(multiId);
        m_table.DropGroup(multiId, true);
    }
    m_transmit.Reset();
    SetError(win32::kBrokenPipe, 0, "The connection to the other PC was lost.");
    m_answer.Set({kStatusLinkLost, 0});
    SetReply(kStatusLinkLost);
}

void CCKernel::CountFile(std::uint64_t size) {
    m_filesCompleted.fetch_add(1);
    m_bytesCompleted.fetch_add(size);
}

bool CCKernel::WaitsFor(std::uint32_t multiId) {
    std::lock_guard lock(m_waitLock);
    return m_waitingGroups.count(multiId) != 0;
}

void CCKernel::StopWaiting(std::uint32_t multiId) {
    std::lock_guard lock(m_waitLock);
    m_waitingGroups.erase(multiId);
    m_uploadTargets.erase(multiId);
}

std::u16string CCKernel::UploadTarget(std::uint32_t multiId, std::uint32_t singleId) const {
    std::lock_guard lock(m_waitLock);
    const auto group = m_uploadTargets.find(multiId);
    if (group == m_uploadTargets.end())
        return {};
    const auto file = group->second.find(singleId);
    return file != group->second.end() ? file->second : std::u16string{};
}

void CCKernel::UploadSent(std::uint32_t singleId) {
    m_table.Drop(singleId);
    SetReply(0);
}

void CCKernel::UploadFailed(std::uint32_t singleId, std::uint32_t multiId, std::uint32_t error,
                            const std::u16string& path) {
    m_table.Drop(singleId);
    std::u16string target = path;
    if (multiId != 0) {
        if (std::u16string named = UploadTarget(multiId, singleId); !named.empty())
            target = std::move(named);
        m_table.DropGroup(multiId, false);
        StopWaiting(multiId);
    }
    FailWithCopyError(target, error, multiId);
}

// ---------------------------------------------------------------- notices

std::string CCKernel::NoticeIds(const char* command, const TransferEntry& entry) const {
    char head[160];
    std::snprintf(head, sizeof head,
                  "<ZEVMSG><DynamicLibCmd>%s</DynamicLibCmd><MultiID>%d</MultiID><SingleID>%d</"
                  "SingleID>",
                  command, static_cast<int>(entry.m_moduleMultiId),
                  static_cast<int>(entry.m_moduleSingleId));
    return head;
}

void CCKernel::Notice(const TransferEntry& entry, const std::string& xml) {
    m_host.ModuleNotice(entry.m_whoId, xml);
}

// ---------------------------------------------------------------- dispatch

int CCKernel::Dispatch(const std::uint8_t* packet, std::size_t available, std::size_t& consumed) {
    consumed = available;
    if (packet == nullptr || available == 0)
        return 0;
    const ByteView message(packet, available);
    const std::uint8_t code = packet[0];
    bool parsed = true;
    switch (code) {
    case kRspResult:
        parsed = HandleResult(message);
        break;
    case kRspListing:
        parsed = HandleListing(message);
        break;
    case kRspFileData:
        parsed = HandleFileData(message, consumed);
        break;
    case kRspDrives:
        parsed = HandleDrives(message);
        break;
    case kRspFileError:
        parsed = HandleFileError(message);
        break;
    case kRspZeroFiles:
        parsed = HandleZeroFiles(message);
        break;
    case kRspGroupDone:
        parsed = HandleGroupDone(message);
        break;
    case kRspUploadCheck:
    case kRspUploadCheckEx:
        parsed = HandleUploadCheck(message);
        break;
    case kRspGroupError:
        parsed = HandleGroupError(message);
        break;
    case kRspMissingFiles:
        parsed = HandleMissingFiles(message);
        break;
    case kRspSpecialFolders:
        parsed = HandleSpecialFolders(message);
        break;
    default:
        PX_TRACE(m_trace, TraceChannel::General, "Bad Server Command[0x%02X]", code);
        return 0;
    }
    if (!parsed) {
        PX_TRACE(m_trace, TraceChannel::General, "PX::CCKernel answer 0x%02X dropped: malformed",
                 code);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- answers

bool CCKernel::HandleResult(ByteView message) {
    const auto result = ParseResultAnswer(message, Mode());
    if (!result)
        return false;
    {
        std::lock_guard lock(m_errorLock);
        m_error.m_error = result->m_error;
    }
    const std::uint8_t status = result->m_status;
    const std::uint32_t id = result->m_id;
    switch (result->m_requestCode) {
    case kReqLogin: {
        m_loggedIn.store(true);
        m_clientState.store(kStateIdle);
        PeerMode mode = PeerMode::Windows;
        if (const auto osClass = OsClassOfLoginResult(*result))
            mode = PeerModeFromOsClass(*osClass);
        m_linkState.peerMode.store(static_cast<int>(mode));
        m_host.PostFrameMessage(kMessageLoggedIn, 0, 0);
        if (mode != PeerMode::LittleEndianPosix)
            m_host.BridgeLoginNotice();
        break;
    }
    case kReqLogout:
        m_loggedIn.store(false);
        m_clientState.store(kStateLoggedOut);
        break;
    case kReqListFolder:
    case kReqListCurrent:
        if (status != kStatusDone) {
            {
                std::lock_guard lock(m_remoteLock);
                m_remoteListing = {};
            }
            SetError(result->m_error, 0, {});
            m_answer.Set({status, 0});
        }
        break;
    case kReqDeleteFolder:
    case kReqMakeFolder:
    case kReqRename:
        if (status != kStatusDone)
            SetError(result->m_error, 0, {});
        SetReply(status);
        break;
    case kReqDeleteFile:
        if (status != kStatusDone)
            SetError(result->m_error, 0, {});
        m_table.Drop(id);
        SetReply(status);
        break;
    case kReqUploadBegin: {
        const auto entry = m_table.Find(id);
        if (status == kStatusDone) {
            if (!entry)
                break; // aborted meanwhile
            SingleFileSend file;
            file.m_path = entry->m_localPath;
            file.m_singleId = id;
            file.m_upload = true;
            file.m_timesName = entry->m_otherPath;
            std::uint64_t size = 0;
            std::uint32_t error = 0;
            if (!m_transmit.AddSingleFile(file, size, error)) {
                UploadAbort(id, error);
                FailWithCopyError(entry->m_otherPath, error, 0);
                break;
            }
            m_transmit.Kick();
        } else if (status == kStatusEmptyFile) {
            m_table.Drop(id);
            if (entry) {
                if (entry->m_attributes != 0)
                    FileTimes(entry->m_otherPath, {entry->m_attributes, 0, 0, 0, false});
            }
            SetReply(0);
        } else {
            m_table.Drop(id);
            SetError(result->m_error, 0, {});
            SetReply(status);
        }
        break;
    }
    case kReqDownloadFile: {
        if (status == kStatusDone) {
            if (m_table.Contains(id)) {
                m_clientState.store(kStateReceiving);
                m_table.StampStart(id, result->FileSize());
            }
        } else if (status == kStatusEmptyFile || status == kStatusInline) {
            std::lock_guard lock(m_receiveLock);
            const auto entry = m_table.Find(id);
            if (!entry || entry->m_role != TransferRole::Downloading)
                break;
            m_table.Drop(id);
            const ByteView content(result->m_data);
            std::uint32_t error = m_transmit.WriteBlock(
                {id, 0, entry->m_localPath}, status == kStatusInline ? content : ByteView{}, 1, 1);
            if (error == 0)
                error = m_transmit.Close(id);
            if (error != 0) {
                FailWithCopyError(entry->m_localPath, error, 0);
                break;
            }
            FinishLocalFile(*entry);
            CountFile(status == kStatusInline ? content.size() : 0);
            SetReply(0);
        } else {
            m_table.Drop(id);
            SetError(result->m_error, 0, {});
            m_clientState.store(kStateIdle);
            SetReply(status);
        }
        break;
    }
    case kReqDownloadFiles:
        if (status == kStatusDone)
            m_clientState.store(kStateReceiving);
        break;
    default:
        break;
    }
    return true;
}

void CCKernel::FinishLocalFile(const TransferEntry& entry) {
    if (entry.m_attributes == 0 && entry.m_lastWriteTime == 0)
        return;
    const std::uint32_t error = m_times.Apply(
        entry.m_localPath, {entry.m_attributes, entry.m_creationTime, entry.m_lastAccessTime,
                            entry.m_lastWriteTime, entry.m_unixTimes});
    if (error != 0)
        PX_TRACE(m_trace, TraceChannel::Transfer, "PX::times of %s not set: %u",
                 platform::AnsiFromUtf16(entry.m_localPath).c_str(), error);
}

bool CCKernel::HandleListing(ByteView message) {
    const PeerMode mode = Mode();
    auto listing = ParseListingAnswer(message, mode);
    if (!listing)
        return false;
    for (DirectoryRecord& record : listing->m_records) {
        record.m_creationTime = FileTimeFromPeerField(record.m_creationTime, mode);
        record.m_lastAccessTime = FileTimeFromPeerField(record.m_lastAccessTime, mode);
        record.m_lastWriteTime = FileTimeFromPeerField(record.m_lastWriteTime, mode);
    }
    {
        std::lock_guard lock(m_remoteLock);
        m_remoteListing = std::move(*listing);
    }
    m_answer.Set({0, 0});
    return true;
}

bool CCKernel::HandleDrives(ByteView message) {
    const auto drives = ParseDrivesAnswer(message, Mode());
    if (!drives)
        return false;
    if (drives->m_peerMode)
        m_linkState.peerMode.store(static_cast<int>(*drives->m_peerMode));
    {
        std::lock_guard lock(m_remoteLock);
        m_remoteDrives = drives->m_drives;
    }
    m_host.PostFrameMessage(kMessageRemoteListChanged, 0, 0);
    return true;
}

bool CCKernel::HandleSpecialFolders(ByteView message) {
    const auto folders = ParseSpecialFoldersAnswer(message, Mode());
    if (!folders)
        return false;
    for (const SpecialFolder& folder : folders->m_folders)
        m_host.RemoteSpecialFolder(folder.m_id, folder.m_path);
    return true;
}

bool CCKernel::HandleFileData(ByteView message, std::size_t& consumed) {
    const auto block = ParseDataBlock(message, Mode());
    if (!block)
        return false;
    consumed = block->MessageSize();
    const DataBlockHead& head = block->m_head;
    std::lock_guard lock(m_receiveLock);
    m_batchDone.store(false);
    if (m_host.PipelineActive())
        return PipelineBlock(head, block->m_data);
    const auto entry = m_table.Find(head.m_singleId);
    if (!entry) {
        DownloadAbort(head.m_singleId, kErrorFileNotFound);
        return true;
    }
    // File data writes only a download that this PC asked for, never a file it sends.
    if (entry->m_role != TransferRole::Downloading) {
        PX_TRACE(m_trace, TraceChannel::Transfer, "PX::file data for id %u of no download dropped",
                 head.m_singleId);
        return true;
    }
    const bool group = entry->m_kind == TransferKind::GroupMember;
    if (head.m_blockNumber == 1) {
        if (!group)
            m_table.StampStart(head.m_singleId);
        m_table.StampFirstBlock(head.m_singleId);
    }
    std::uint32_t error = win32::kInvalidData;
    if (m_table.IsNextBlock(head.m_singleId, head.m_blockNumber, head.m_blockCount))
        error = m_transmit.WriteBlock({head.m_singleId, entry->m_multiId, entry->m_localPath},
                                      block->m_data, head.m_blockNumber, head.m_blockCount);
    const bool last = head.m_blockNumber == head.m_blockCount;
    if (error == 0 && last)
        error = m_transmit.Close(head.m_singleId);
    if (error == 0 && !last)
        m_table.SetProgress(head.m_singleId, head.m_blockNumber, head.m_blockCount);
    if (error == 0 && IsModuleWho(entry->m_whoId)) {
        char counters[96];
        std::snprintf(counters, sizeof counters,
                      "<DataCounter>%d</DataCounter><AllDataCounter>%d</AllDataCounter>",
                      static_cast<int>(head.m_blockNumber), static_cast<int>(head.m_blockCount));
        Notice(*entry, NoticeIds("DownLoadFileProgressStatus", *entry) + counters + "<SrcW>" +
                           Hex(entry->m_otherPath) + "</SrcW><TrgW>" + Hex(entry->m_localPath) +
                           "</TrgW></ZEVMSG>");
    }
    if (error != 0) {
        m_transmit.Discard(head.m_singleId);
        if (IsModuleWho(entry->m_whoId)) {
            char code[64];
            std::snprintf(code, sizeof code, "<ExceptionCode>%d</ExceptionCode>",
                          static_cast<int>(error));
            Notice(*entry, NoticeIds("DownloadFileException", *entry) + code +
                               "<WhereError>LocalSite</WhereError><SrcW>" +
                               Hex(entry->m_otherPath) + "</SrcW><TrgW>" + Hex(entry->m_localPath) +
                               "</TrgW></ZEVMSG>");
        } else if (!IsFetchWho(entry->m_whoId)) {
            FailWithCopyError(entry->m_localPath, error, entry->m_multiId);
        }
        m_table.Drop(head.m_singleId, true);
        if (group) {
            // The other side stops too, and nothing of the group stays half written here.
            CancelDownloads(entry->m_multiId, error);
        } else {
            DownloadAbort(head.m_singleId, error);
        }
        m_clientState.store(kStateIdle);
        return true;
    }
    if (!last)
        return true;
    m_table.Drop(head.m_singleId);
    FinishLocalFile(*entry);
    CountFile(entry->m_size != 0
                  ? entry->m_size
                  : std::uint64_t{head.m_blockCount - 1} * kBlockSize + block->m_data.size());
    m_clientState.store(kStateIdle);
    if (!group) {
        PX_TRACE(m_trace, TraceChannel::Transfer,
                 "Handle_File() Before notify finish. (dwGpId: %d)",
                 static_cast<int>(entry->m_multiId));
        SetReply(0, entry->m_multiId);
    }
    if (IsFetchWho(entry->m_whoId))
        m_host.ModuleFetchFile(entry->m_whoId, entry->m_localPath);
    return true;
}

bool CCKernel::PipelineBlock(const DataBlockHead& head, ByteView data) {
    constexpr int kPipelineAttempts = 50;
    PX_TRACE(m_trace, TraceChannel::Transfer,
             "Handle_File(__SERVER_NODE_)m_bPipelineSend.start\r\n");
    bool taken = false;
    for (int attempt = 0; attempt < kPipelineAttempts && !taken; ++attempt) {
        taken = m_host.PipelineData(data.data(), data.size());
        if (!taken && !m_host.PipelineOpen())
            break;
        if (!taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PX_TRACE(m_trace, TraceChannel::Transfer, "Handle_File(__SERVER_NODE_)m_bPipelineSend.end\r\n");
    const bool last = head.m_blockNumber == head.m_blockCount;
    if (taken && !last) {
        m_table.SetProgress(head.m_singleId, head.m_blockNumber, head.m_blockCount);
        return true;
    }
    m_table.StampEnd(head.m_singleId);
    const auto entry = m_table.Find(head.m_singleId);
    const std::uint32_t multiId = entry ? entry->m_multiId : 0;
    m_table.Drop(head.m_singleId);
    m_clientState.store(kStateIdle);
    m_host.EndPipeline(taken);
    if (taken) {
        CountFile(std::uint64_t{head.m_blockCount - 1} * kBlockSize + data.size());
        SetReply(0, multiId);
        return true;
    }
    // The client program closed its pipe or takes nothing more: the other side stops
    // sending, and the rest of the file is not written here either.
    DownloadAbort(head.m_singleId, win32::kOperationAborted);
    SetError(win32::kOperationAborted, 0, "The client program stopped taking the file data.");
    SetReply(1, multiId);
    return true;
}

bool CCKernel::HandleZeroFiles(ByteView message) {
    const auto zero = ParseIdListAnswer(message, Mode());
    if (!zero || zero->m_code != kRspZeroFiles)
        return false;
    std::lock_guard lock(m_receiveLock);
    for (const std::uint32_t id : zero->m_singleIds) {
        const auto entry = m_table.Find(id);
        if (!entry || entry->m_role != TransferRole::Downloading)
            continue;
        m_table.Drop(id);
        std::uint32_t error =
            m_transmit.WriteBlock({id, entry->m_multiId, entry->m_localPath}, ByteView{}, 1, 1);
        if (error == 0)
            error = m_transmit.Close(id);
        if (error != 0) {
            PX_TRACE(m_trace, TraceChannel::Transfer, "PX::empty file %s not made: %u",
                     platform::AnsiFromUtf16(entry->m_localPath).c_str(), error);
            continue;
        }
        CountFile(0);
        FinishLocalFile(*entry);
        if (IsModuleWho(entry->m_whoId))
            Notice(*entry, NoticeIds("DownLoadFileZero", *entry) + "<SrcW>" +
                               Hex(entry->m_otherPath) + "</SrcW><TrgW>" + Hex(entry->m_localPath) +
                               "</TrgW></ZEVMSG>");
    }
    return true;
}

bool CCKernel::HandleMissingFiles(ByteView message) {
    const auto missing = ParseIdListAnswer(message, Mode());
    if (!missing || missing->m_code != kRspMissingFiles)
        return false;
    for (const std::uint32_t id : missing->m_singleIds) {
        const auto entry = m_table.Find(id);
        if (!entry)
            continue;
        m_table.Drop(id);
        CountFile(0);
        if (IsModuleWho(entry->m_whoId))
            Notice(*entry, NoticeIds("DownLoadFileUnexist", *entry) + "<SrcW>" +
                               Hex(entry->m_otherPath) + "</SrcW><TrgW>" + Hex(entry->m_localPath) +
                               "</TrgW></ZEVMSG>");
    }
    return true;
}

bool CCKernel::HandleGroupDone(ByteView message) {
    const auto done = ParseGroupDoneAnswer(message, Mode());
    if (!done)
        return false;
    PX_TRACE(m_trace, TraceChannel::Transfer, "CCKernel::Handle_Multi_File_Finish\r\n");
    const std::uint32_t multiId = done->m_multiId;
    const std::uint16_t whoId = done->m_whoId;
    if (whoId == kWhoExplorer) {
        StopWaiting(multiId);
        PX_TRACE(m_trace, TraceChannel::Transfer,
                 "Handle_Multi_File_Finish() Before notify finish. (dwMulti_Id: %d)",
                 static_cast<int>(multiId));
        m_clientState.store(kStateIdle);
        SetReply(0, multiId);
    } else if (IsModuleWho(whoId)) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "<ZEVMSG><DynamicLibCmd>DownLoadFileComplete</DynamicLibCmd><MultiID>%d</"
                      "MultiID></ZEVMSG>",
                      static_cast<int>(multiId));
        PX_TRACE(m_trace, TraceChannel::General,
                 "Succes finish library download operation. wWhoId: %d, dwMulti_Id: %d, "
                 "dwLibGID: %d",
                 static_cast<int>(whoId), static_cast<int>(multiId), static_cast<int>(multiId));
        m_host.ModuleNotice(whoId, text);
    } else if (whoId == kWhoModuleFetch) {
        m_host.ModuleFetchDone(whoId, true);
    }
    m_table.StampGroupEnd(multiId);
    m_batchDone.store(true);
    return true;
}

bool CCKernel::HandleGroupError(ByteView message) {
    const auto failure = ParseGroupErrorAnswer(message, Mode());
    if (!failure)
        return false;
    const std::uint32_t multiId = failure->m_multiId;
    const auto entry = m_table.Find(failure->m_singleId);
    m_transmit.Discard(failure->m_singleId);
    m_transmit.CloseGroupAndDelete(multiId);
    m_table.DropGroup(multiId, true);
    m_transmit.RemoveGroup(multiId);
    const std::uint16_t whoId = entry ? entry->m_whoId : kWhoExplorer;
    if (entry && IsModuleWho(whoId)) {
        char code[64];
        std::snprintf(code, sizeof code, "<ExceptionCode>%d</ExceptionCode>",
                      static_cast<int>(failure->m_error));
        Notice(*entry, NoticeIds("DownloadFileException", *entry) + code +
                           "<WhereError>RemoteSite</WhereError><SrcW>" + Hex(entry->m_otherPath) +
                           "</SrcW><TrgW>" + Hex(entry->m_localPath) + "</TrgW></ZEVMSG>");
        return true;
    }
    if (whoId == kWhoModuleFetch) {
        m_host.ModuleFetchDone(whoId, false);
        return true;
    }
    if (whoId == kWhoInstallFetch)
        return true;
    m_clientState.store(kStateIdle);
    if (WaitsFor(multiId)) {
        // A download names its local target; a file of this PC's upload, whose entry went
        // when it was sent, the target on the other PC.
        const std::u16string target =
            entry ? entry->m_localPath : UploadTarget(multiId, failure->m_singleId);
        StopWaiting(multiId);
        FailWithCopyError(target, failure->m_error, multiId);
    } else {
        m_host.PostFrameMessage(kMessageGroupFailed, multiId,
                                static_cast<std::intptr_t>(failure->m_error));
    }
    return true;
}

bool CCKernel::HandleFileError(ByteView message) {
    const auto failure = ParseFileErrorAnswer(message, Mode());
    if (!failure)
        return false;
    const auto entry = m_table.Find(failure->m_singleId);
    if (!entry)
        return true;
    if (IsModuleWho(entry->m_whoId)) {
        char code[64];
        std::snprintf(code, sizeof code, "<ExceptionCode>%d</ExceptionCode>",
                      static_cast<int>(failure->m_error));
        Notice(*entry, NoticeIds("DownloadFileException", *entry) + code +
                           "<WhereError>RemoteSite</WhereError><SrcW>" + Hex(entry->m_otherPath) +
                           "</SrcW><TrgW>" + Hex(entry->m_localPath) + "</TrgW></ZEVMSG>");
        if (entry->m_kind == TransferKind::GroupMember)
            m_transmit.RemoveGroup(entry->m_multiId);
        return true;
    }
    if (IsFetchWho(entry->m_whoId))
        return true;
    m_transmit.Discard(failure->m_singleId);
    m_transmit.RemoveSingle(failure->m_singleId);
    if (entry->m_kind == TransferKind::GroupMember) {
        m_table.DropGroup(entry->m_multiId, true);
        m_transmit.RemoveGroup(entry->m_multiId);
        StopWaiting(entry->m_multiId);
    } else {
        m_table.Drop(failure->m_singleId, true);
    }
    m_clientState.store(kStateIdle);
    SetError(failure->m_error, 0, CopyFailText(entry->m_localPath, failure->m_error));
    SetReply(1, entry->m_multiId);
    return true;
}

bool CCKernel::HandleUploadCheck(ByteView message) {
    const auto check = ParseUploadCheckAnswer(message, Mode());
    if (!check)
        return false;
    {
        std::lock_guard lock(m_remoteLock);
        m_existing = check->m_existing;
    }
    m_remoteReadOnly.store(check->m_serverReadOnly != 0);
    if (check->m_serverReadOnly != 0) {
        SetReply(kStatusReadOnly);
    } else if (check->m_volumeReadOnly != 0) {
        SetError(win32::kWriteProtect, win32::kWriteProtect, {});
        SetReply(1);
    } else if (check->m_enoughSpace == 0) {
        SetError(win32::kDiskFull, win32::kDiskFull, {});
        SetReply(1);
    } else if (check->m_fileSystemFits == 0) {
        SetError(win32::kWriteProtect, 0, {});
        SetReply(1);
    } else {
        SetReply(0);
    }
    return true;
}

} // namespace pontix
