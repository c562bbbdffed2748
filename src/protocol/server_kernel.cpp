#include "protocol/server_kernel.h"

#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"
#include "platform/tick_count.h"
#include "platform/win32_error.h"
#include "protocol/data_block.h"
#include "protocol/drive_messages.h"
#include "protocol/folder_messages.h"
#include "protocol/listing_messages.h"
#include "protocol/login_messages.h"
#include "protocol/misc_messages.h"
#include "protocol/module_messages.h"
#include "protocol/transfer_messages.h"

#include <string_view>

namespace pontix {

namespace {

// The other PC reaches this PC's drives only, never the network places that this PC's own
// copies reach: a network path ("\\server\share") from it names nothing, as a path without
// a drive letter.
std::u16string PathFromPeer(std::u16string_view path, PeerMode mode) {
    std::u16string local = FromPeerPath(path, mode);
    if (local.size() > 1 && local[0] == u'\\' && local[1] == u'\\')
        return {};
    return local;
}

namespace win32 = platform::win32;

constexpr std::uint32_t kMessageSignal = 4032;
constexpr std::uint32_t kMessageLinkEvent = 4029;
constexpr std::uint64_t kLargeTransferSize = 104'857'600;
// How long a logout answer may take to leave the transmit queue before the link goes down.
constexpr std::uint32_t kLogoutAnswerBoundMs = 1000;

std::string Narrow(std::u16string_view text) {
    return platform::AnsiFromUtf16(text);
}

// "X:\" of a Windows path, or nothing when it names no drive.
std::optional<std::u16string> DriveRootOf(std::u16string_view path) {
    if (path.size() < 2 || path[1] != u':')
        return std::nullopt;
    return std::u16string{path[0], u':', u'\\'};
}

bool Exists(const platform::FileSystem& files, const std::u16string& path) {
    return files.GetAttributes(path) != platform::kInvalidFileAttributes;
}

} // namespace

CSKernel::CSKernel(Trace& trace, LinkQueues& queues, LinkState& state, TransferTable& table,
                   TransferFileStore& store, TxFileKernel& transmit, UploadWriter& writer,
                   const platform::FileSystem& files, KernelHost& host,
                   ServerKernelSettings settings)
    : m_trace(trace), m_queues(queues), m_linkState(state), m_table(table), m_store(store),
      m_transmit(transmit), m_writer(writer), m_times(store), m_files(files), m_host(host),
      m_osClass(settings.m_osClass), m_readOnly(settings.m_readOnly) {}

PeerMode CSKernel::Mode() const {
    return static_cast<PeerMode>(m_linkState.peerMode.load());
}

std::string CSKernel::Identity() const {
    std::lock_guard lock(m_sessionLock);
    return m_identity;
}

void CSKernel::SetRemoteLogoutAction(std::function<void()> action) {
    std::lock_guard lock(m_sessionLock);
    m_remoteLogoutAction = std::move(action);
}

void CSKernel::SetPeerLoginAction(std::function<void()> action) {
    std::lock_guard lock(m_sessionLock);
    m_peerLoginAction = std::move(action);
}

// ---------------------------------------------------------------- dispatch

int CSKernel::Dispatch(const std::uint8_t* packet, std::size_t available, std::size_t& consumed) {
    consumed = available;
    if (packet == nullptr || available == 0)
        return 0;
    const ByteView message(packet, available);
    const std::uint8_t code = packet[0];
    bool parsed = true;
    switch (code) {
    case kReqLogin:
        parsed = HandleLogin(message);
        break;
    case kReqLogout:
        parsed = HandleLogout(message);
        break;
    case kReqListCurrent:
        parsed = HandleList(message, true);
        break;
    case kReqListFolder:
        parsed = HandleList(message, false);
        break;
    case kReqIgnored5:
    case kReqIgnored50:
    case kReqIgnored51:
        break;
    case kReqDeleteFolder:
    case kReqDeleteFile:
        parsed = HandleDelete(message);
        break;
    case kReqMakeFolder:
        parsed = HandleMakeFolder(message);
        break;
    case kReqRename:
        parsed = HandleRename(message);
        break;
    case kReqUploadBegin:
        parsed = HandleUploadBegin(message);
        break;
    case kReqDownloadFile:
        parsed = HandleDownloadFile(message);
        break;
    case kReqUploadData:
        parsed = HandleUploadData(message, consumed);
        break;
    case kReqUploadAbort:
        parsed = HandleUploadAbort(message);
        break;
    case kReqForgetTransfer:
        parsed = HandleForgetTransfer(message, consumed);
        break;
    case kReqDownloadAbort:
        parsed = HandleDownloadAbort(message);
        break;
    case kReqDownloadFiles:
        parsed = HandleDownloadFiles(message);
        break;
    case kReqCancelDownloads:
        parsed = HandleCancelDownloads(message);
        break;
    case kReqUploadFiles:
        parsed = HandleUploadFiles(message);
        break;
    case kReqUploadCheck:
    case kReqUploadCheckEx:
        parsed = HandleUploadCheck(message);
        break;
    case kReqCancelUploads:
        parsed = HandleCancelUploads(message);
        break;
    case kReqMakeFolders:
        parsed = HandleMakeFolders(message);
        break;
    case kReqSignal:
        parsed = HandleSignal(message);
        break;
    case kReqModuleData:
        parsed = HandleModuleData(message);
        break;
    case kReqModuleDownload:
    case kReqModuleDownloadLarge:
        parsed = HandleModuleDownload(message);
        break;
    case kReqFileTimes:
        parsed = HandleFileTimes(message, consumed);
        break;
    case kReqErrorTexts:
        parsed = HandleErrorTexts(message);
        break;
    case kReqExtraXml:
    case kReqExtraXmlAlternate:
        parsed = HandleExtraXml(message);
        break;
    default:
        PX_TRACE(m_trace, TraceChannel::General, "Bad Client Command[0x%02X]", code);
        return 0;
    }
    if (!parsed) {
        // A malformed packet inside a batch leaves no way to find the next one.
        Drop(code, "malformed");
        return 0;
    }
    return 1;
}

void CSKernel::Drop(std::uint8_t code, const char* why) {
    PX_TRACE(m_trace, TraceChannel::General, "PX::CSKernel request 0x%02X dropped: %s", code, why);
}

// ---------------------------------------------------------------- senders

void CSKernel::Send(const Bytes& message) {
    // No end mark: the other side's server kernel would log it as an unknown command.
    m_queues.PutTxData(message.data(), message.size(), false);
}

std::optional<std::u16string> CSKernel::ErrorText(std::uint32_t error) const {
    if (!CarriesErrStr(Mode()))
        return std::nullopt;
    return platform::Utf16FromAnsi(platform::SystemErrorText(error));
}

void CSKernel::SendResult(ResultAnswer answer) {
    if (answer.m_status != kStatusDone && answer.m_status != kStatusEmptyFile &&
        answer.m_status != kStatusInline)
        answer.m_errorText = ErrorText(answer.m_error);
    if (const auto bytes = BuildResultAnswer(answer))
        Send(*bytes);
}

void CSKernel::SendResult(std::uint8_t code, std::uint8_t status, std::uint32_t id,
                          std::uint32_t error) {
    ResultAnswer answer;
    answer.m_requestCode = code;
    answer.m_status = status;
    answer.m_id = id;
    answer.m_error = error;
    SendResult(std::move(answer));
}

void CSKernel::SendFileError(std::uint32_t singleId, std::uint32_t error) {
    Send(BuildFileErrorAnswer({singleId, error, ErrorText(error)}));
}

void CSKernel::SendGroupError(std::uint32_t multiId, std::uint32_t error, std::uint32_t singleId) {
    Send(BuildGroupErrorAnswer({multiId, error, singleId, ErrorText(error)}));
}

void CSKernel::txl_MultiFileFinish(std::uint32_t multiId, std::uint16_t whoId) {
    PX_TRACE(m_trace, TraceChannel::Transfer, "CSKernel::txl_MultiFileFinish-Sid[%d],Wid[%d]\r\n",
             static_cast<int>(multiId), static_cast<int>(whoId));
    Send(BuildGroupDoneAnswer({multiId, whoId}));
}

void CSKernel::SendSpecialFolders() {
    if (Identity().empty())
        return;
    using platform::SpecialFolder;
    const std::pair<std::uint32_t, SpecialFolder> folders[] = {
        {kFolderDesktop, SpecialFolder::Desktop},   {kFolderDocuments, SpecialFolder::Documents},
        {kFolderPictures, SpecialFolder::Pictures}, {kFolderMusic, SpecialFolder::Music},
        {kFolderVideo, SpecialFolder::Videos},      {kFolderDownloads, SpecialFolder::Downloads},
    };
    SpecialFoldersAnswer answer;
    for (const auto& [id, folder] : folders) {
        const auto native = platform::SpecialFolderPath(folder, folder == SpecialFolder::Downloads);
        if (!native)
            continue;
        const auto windows = m_files.Paths().ToWindowsWide(*native);
        if (!windows || windows->empty())
            continue;
        answer.m_folders.push_back({id, *windows});
    }
    // Without a desktop there is nothing the other side could start from.
    if (answer.m_folders.empty() || answer.m_folders.front().m_id != kFolderDesktop)
        return;
    const std::u16string systemInfo = m_host.SystemInfoPath();
    if (!systemInfo.empty())
        answer.m_folders.push_back({kFolderSystemInfo, systemInfo});
    if (const auto bytes = BuildSpecialFoldersAnswer(answer))
        Send(*bytes);
}

void CSKernel::SendDrives() {
    if (Identity().empty())
        return;
    const auto& drives = m_files.Paths().Drives();
    DrivesAnswer answer;
    const std::uint32_t mask = drives.LogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        const char letter = static_cast<char>('A' + i);
        std::uint8_t type = 0;
        switch (drives.TypeOf(letter)) {
        case platform::DriveType::Removable:
            type = kDriveRemovable;
            break;
        case platform::DriveType::Fixed:
            type = kDriveFixed;
            break;
        case platform::DriveType::Remote:
            type = kDriveNetwork;
            break;
        case platform::DriveType::CdRom:
            type = kDriveCdRom;
            break;
        case platform::DriveType::RamDisk:
            type = kDriveRamDisk;
            break;
        default:
            continue;
        }
        DriveRecord& record = answer.m_drives.emplace_back();
        record.m_letter = static_cast<std::uint8_t>(letter);
        record.m_type = type;
    }
    if (const auto bytes = BuildDrivesAnswer(answer))
        Send(*bytes);
}

void CSKernel::SendDriveList() {
    SendSpecialFolders();
    SendDrives();
}

void CSKernel::DropUnfinishedUploads() {
    std::set<std::uint32_t> uploads;
    {
        std::lock_guard lock(m_uploadLock);
        uploads.swap(m_uploads);
    }
    // Ids already finished or dropped are no longer in the table and are skipped.
    for (const std::uint32_t id : uploads)
        m_table.Drop(id, true);
}

void CSKernel::Reset() {
    m_transmit.Reset();
    std::lock_guard lock(m_sessionLock);
    m_identity.clear();
    m_rememberedFolder.clear();
}

// ---------------------------------------------------------------- session

bool CSKernel::HandleLogin(ByteView message) {
    const auto request = ParseLoginRequest(message);
    if (!request)
        return false;
    std::function<void()> newSession;
    {
        std::lock_guard lock(m_sessionLock);
        newSession = m_peerLoginAction;
    }
    if (newSession)
        newSession();
    m_linkState.peerMode.store(static_cast<int>(PeerModeFromOsClass(request->m_osClass)));
    {
        std::lock_guard lock(m_sessionLock);
        m_identity = request->m_identity;
        m_rememberedFolder.clear();
    }
    SendResult(MakeLoginResult(m_osClass));
    m_state.store(kStateLoggedIn);
    m_drivesSent.store(false);
    SendSpecialFolders();
    SendDrives();
    return true;
}

bool CSKernel::HandleLogout(ByteView message) {
    const auto request = ParseLogoutRequest(message);
    if (!request)
        return false;
    std::function<void()> action;
    {
        std::lock_guard lock(m_sessionLock);
        if (request->m_identity != m_identity) {
            SendResult(kReqLogout, kStatusFailed);
            return true;
        }
        m_identity.clear();
        m_rememberedFolder.clear();
        action = m_remoteLogoutAction;
    }
    SendResult(kReqLogout, kStatusDone);
    m_state.store(kStateLoggedOut);
    if (action)
        action();
    m_transmit.Reset();
    // The link-down handling that the message starts empties the transmit queue: let the
    // answer leave first, or the other PC would almost never hear it.
    for (std::uint32_t waited = 0; waited < kLogoutAnswerBoundMs && m_queues.m_lstTxData.Size() > 0;
         waited += 5)
        platform::SleepMs(5);
    m_host.PostFrameMessage(kMessageLinkEvent, link_event::kLinkDown, 0);
    return true;
}

// ---------------------------------------------------------------- listing

bool CSKernel::HandleList(ByteView message, bool current) {
    const PeerMode mode = Mode();
    std::u16string path;
    if (current) {
        if (!ParseListCurrentRequest(message))
            return false;
        std::lock_guard lock(m_sessionLock);
        path = m_rememberedFolder;
    } else {
        const auto request = ParseListFolderRequest(message, mode);
        if (!request)
            return false;
        if (request->m_pathTooLong) {
            SendResult(kReqListFolder, kStatusFailed, 0, kErrorFilenameTooLong);
            return true;
        }
        path = PathFromPeer(request->m_path, mode);
    }
    const std::uint8_t failStatus = current ? kStatusMissing : kStatusFailed;
    const std::uint8_t code = current ? kReqListCurrent : kReqListFolder;
    if (path.empty()) {
        SendResult(kReqListFolder, failStatus, 0, win32::kPathNotFound);
        return true;
    }
    std::u16string pattern = path;
    if (pattern.back() != u'\\')
        pattern += u'\\';
    pattern += u"*.*";
    auto find = m_files.FindFirst(pattern);
    // Nothing matching in a folder that is there is an empty folder, not a failure.
    const bool emptyFolder = !find && platform::LastError() == win32::kFileNotFound &&
                             (m_files.GetAttributes(path) & platform::attr::kDirectory) != 0 &&
                             m_files.GetAttributes(path) != platform::kInvalidFileAttributes;
    if (!find && !emptyFolder) {
        const std::uint32_t error = platform::LastError();
        PX_TRACE(m_trace, TraceChannel::General, "GetDirInfo_wsz(): strPath: %s, dwError: %d",
                 Narrow(path).c_str(), static_cast<int>(error));
        SendResult(kReqListFolder, failStatus, 0, error);
        return true;
    }
    ListingAnswer listing;
    platform::FindData data;
    const std::u16string folder = pattern.substr(0, pattern.size() - 3);
    while (find && find->Next(data)) {
        const bool link = (data.info.attributes & platform::attr::kReparsePoint) != 0;
        if (mode == PeerMode::BigEndianPosix && link)
            continue;
        // A link that leads out of the drive is not shown: nothing could be done with it.
        if (link && !m_files.ToNative(folder + data.WideName())) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "PX::link %s%s not listed: it leads out of its drive", Narrow(folder).c_str(),
                     data.name.c_str());
            continue;
        }
        // A Windows server lists times in whole seconds; peers compare them so.
        const auto timeField = [&](platform::FileTime utc) {
            utc -= utc % platform::kFileTimeUnitsPerSecond;
            return mode == PeerMode::Windows ? platform::LocalFileTimeFromFileTime(utc)
                                             : TimeFieldForPeer(utc, mode);
        };
        DirectoryRecord record;
        record.m_attributes = data.info.attributes;
        record.m_creationTime = timeField(data.info.creation);
        record.m_lastAccessTime = timeField(data.info.lastAccess);
        record.m_lastWriteTime = timeField(data.info.lastWrite);
        record.m_size = data.info.size;
        record.m_name = data.WideName();
        listing.m_records.push_back(std::move(record));
    }
    if (const auto space = m_files.GetFreeSpace(path))
        listing.m_freeBytes = space->freeToCaller;
    const auto bytes = BuildListingAnswer(listing);
    if (!bytes) {
        // More entries than the 16-bit count can state.
        SendResult(code, failStatus, 0, win32::kInsufficientBuffer);
        return true;
    }
    SendResult(code, kStatusDone);
    Send(*bytes);
    if (mode == PeerMode::BigEndianPosix && !m_drivesSent.exchange(true)) {
        SendSpecialFolders();
        SendDrives();
    }
    return true;
}

// ---------------------------------------------------------------- changes

bool CSKernel::HandleDelete(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseDeleteRequest(message, mode);
    if (!request)
        return false;
    const std::uint8_t code = request->m_code;
    if (m_readOnly.load()) {
        SendResult(code, kStatusReadOnly, request->m_singleId,
                   code == kReqDeleteFile ? kErrorReadOnlyFile : 0);
        return true;
    }
    if (request->m_pathTooLong) {
        SendResult(code, kStatusFailed, request->m_singleId, kErrorFilenameTooLong);
        return true;
    }
    const std::u16string path = PathFromPeer(request->m_path, mode);
    const auto outcome = m_files.MoveToTrash(path);
    if (!outcome) {
        SendResult(code, kStatusFailed, request->m_singleId, platform::LastError());
        return true;
    }
    if (*outcome == platform::TrashOutcome::Deleted)
        PX_TRACE(m_trace, TraceChannel::General, "PX::no trash for %s: deleted for good",
                 Narrow(path).c_str());
    SendResult(code, kStatusDone, request->m_singleId);
    return true;
}

std::uint32_t CSKernel::MakeFolderChain(const std::u16string& path) {
    if (path.empty())
        return win32::kPathNotFound;
    if (m_files.CreateFolder(path))
        return 0;
    const std::uint32_t error = platform::LastError();
    if (error != win32::kPathNotFound)
        return error;
    std::u16string_view parent(path);
    while (!parent.empty() && parent.back() == u'\\')
        parent.remove_suffix(1);
    const auto cut = parent.rfind(u'\\');
    // A drive root ("C:") cannot be made: the path is simply unreachable.
    if (cut == std::u16string_view::npos || cut < 3)
        return error;
    if (const std::uint32_t parentError = MakeFolderChain(std::u16string(parent.substr(0, cut)));
        parentError != 0 && parentError != win32::kAlreadyExists)
        return parentError;
    return m_files.CreateFolder(path) ? 0 : platform::LastError();
}

bool CSKernel::HandleMakeFolder(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseMakeFolderRequest(message, mode);
    if (!request)
        return false;
    if (m_readOnly.load()) {
        SendResult(kReqMakeFolder, kStatusReadOnly);
        return true;
    }
    if (request->m_pathTooLong) {
        SendResult(kReqMakeFolder, kStatusFailed, 0, kErrorFilenameTooLong);
        return true;
    }
    const std::uint32_t error = MakeFolderChain(PathFromPeer(request->m_path, mode));
    SendResult(kReqMakeFolder, error == 0 ? kStatusDone : kStatusFailed, 0, error);
    return true;
}

std::uint8_t CSKernel::RenameFile(const std::u16string& from, const std::u16string& to,
                                  std::uint32_t& error) {
    error = 0;
    if (from.empty() || to.empty()) {
        error = win32::kPathNotFound;
        return kStatusFailed;
    }
    if (!Exists(m_files, from))
        return kStatusMissing;
    // The rename never replaces: an existing name is reported, not overwritten.
    if (Exists(m_files, to)) {
        error = win32::kAlreadyExists;
        return kStatusTargetExists;
    }
    if (m_files.Move(from, to, false))
        return kStatusDone;
    const std::uint32_t failure = platform::LastError();
    switch (failure) {
    case win32::kAlreadyExists:
    case win32::kFileExists:
        error = win32::kAlreadyExists;
        return kStatusTargetExists;
    case win32::kInvalidName:
    case win32::kInvalidParameter:
        error = win32::kInvalidName;
        return kStatusInvalidName;
    case win32::kAccessDenied:
        error = win32::kAlreadyExists;
        return kStatusFailed;
    default:
        error = win32::kPathNotFound;
        return kStatusFailed;
    }
}

bool CSKernel::HandleRename(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseRenameRequest(message, mode);
    if (!request)
        return false;
    if (m_readOnly.load()) {
        SendResult(kReqRename, kStatusReadOnly, request->m_singleId);
        return true;
    }
    if (request->m_pathTooLong) {
        SendResult(kReqRename, kStatusFailed, request->m_singleId, kErrorFilenameTooLong);
        return true;
    }
    std::uint32_t error = 0;
    const std::uint8_t status = RenameFile(PathFromPeer(request->m_oldPath, mode),
                                           PathFromPeer(request->m_newPath, mode), error);
    SendResult(kReqRename, status, request->m_singleId, error);
    return true;
}

// ---------------------------------------------------------------- single transfers

bool CSKernel::HandleUploadBegin(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseUploadBeginRequest(message, mode);
    if (!request)
        return false;
    const std::uint32_t id = request->m_singleId;
    if (m_readOnly.load()) {
        SendResult(kReqUploadBegin, kStatusReadOnly, id, kErrorReadOnlyFile);
        return true;
    }
    if (request->m_pathTooLong || request->m_targetPath.empty()) {
        SendResult(kReqUploadBegin, kStatusFailed, id,
                   request->m_pathTooLong ? kErrorFilenameTooLong : win32::kPathNotFound);
        return true;
    }
    const std::u16string target = PathFromPeer(request->m_targetPath, mode);
    const std::uint32_t attributes = m_files.GetAttributes(target);
    const bool existingFile = attributes != platform::kInvalidFileAttributes &&
                              (attributes & platform::attr::kDirectory) == 0;
    // An existing target keeps its attributes until the staging file replaces it whole.
    if (existingFile) {
        if (request->m_replaceAllowed == 0) {
            SendResult(kReqUploadBegin, kStatusTargetExists, id);
            return true;
        }
    } else {
        const auto root = DriveRootOf(target);
        const auto space = root ? m_files.GetFreeSpace(*root) : std::nullopt;
        if (!space) {
            SendResult(kReqUploadBegin, kStatusFailed, id,
                       root ? platform::LastError() : win32::kPathNotFound);
            return true;
        }
        if (space->freeToCaller <= request->m_fileSize) {
            SendResult(kReqUploadBegin, kStatusNoSpace, id);
            return true;
        }
    }
    if (request->m_fileSize == 0) {
        const std::uint32_t error = m_writer.CreateEmpty(target);
        SendResult(kReqUploadBegin, error == 0 ? kStatusEmptyFile : kStatusFailed, id, error);
        return true;
    }
    TransferEntry entry =
        MakeReceiveEntry(id, 0, target, TransferKind::Single, TransferRole::TakingUpload);
    entry.m_size = request->m_fileSize;
    if (!m_table.Add(std::move(entry))) {
        SendResult(kReqUploadBegin, kStatusFailed, id, win32::kAlreadyExists);
        return true;
    }
    {
        std::lock_guard lock(m_uploadLock);
        m_uploads.insert(id);
    }
    SendResult(kReqUploadBegin, kStatusDone, id);
    return true;
}

bool CSKernel::HandleUploadData(ByteView message, std::size_t& consumed) {
    const auto block = ParseDataBlock(message, Mode());
    if (!block)
        return false;
    consumed = block->MessageSize();
    const DataBlockHead& head = block->m_head;
    const auto entry = m_table.Find(head.m_singleId);
    // Only an upload that the other PC announced here is written; an id of this PC's own
    // transfers names a file that the other PC has no business writing.
    if (!entry || entry->m_role != TransferRole::TakingUpload) {
        PX_TRACE(m_trace, TraceChannel::Transfer, "PX::upload block for unknown id %u dropped",
                 head.m_singleId);
        return true;
    }
    std::uint32_t error = 0;
    std::u16string staging = entry->m_stagingPath;
    if (m_readOnly.load()) {
        error = kErrorReadOnlyFile;
    } else if (!m_table.IsNextBlock(head.m_singleId, head.m_blockNumber, head.m_blockCount)) {
        error = win32::kInvalidData;
    } else {
        error = m_writer.WriteBlock(entry->m_localPath, staging, block->m_data, head.m_blockNumber,
                                    head.m_blockCount);
        // A staging file begun for an entry that went meanwhile is nobody else's to delete.
        if (error == 0 && head.m_blockNumber == 1 && head.m_blockNumber != head.m_blockCount &&
            !m_table.SetStaging(head.m_singleId, staging)) {
            m_writer.Discard(staging);
            return true;
        }
    }
    const bool group = entry->m_kind == TransferKind::GroupMember;
    if (error != 0) {
        if (group) {
            m_table.DropGroup(entry->m_multiId, true);
            SendGroupError(entry->m_multiId, error, head.m_singleId);
        } else {
            m_table.Drop(head.m_singleId, true);
            SendFileError(head.m_singleId, error);
        }
        return true;
    }
    if (head.m_blockNumber != head.m_blockCount) {
        m_table.SetProgress(head.m_singleId, head.m_blockNumber, head.m_blockCount);
        return true;
    }
    m_table.Drop(head.m_singleId);
    {
        std::lock_guard lock(m_uploadLock);
        m_uploads.erase(head.m_singleId);
    }
    m_state.store(kStateLoggedIn);
    if (group && m_table.CountGroup(entry->m_multiId) == 0)
        txl_MultiFileFinish(entry->m_multiId, entry->m_whoId);
    return true;
}

bool CSKernel::HandleDownloadFile(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseDownloadFileRequest(message, mode);
    if (!request)
        return false;
    const std::uint32_t id = request->m_singleId;
    if (request->m_pathTooLong) {
        SendResult(kReqDownloadFile, kStatusFailed, id, kErrorFilenameTooLong);
        return true;
    }
    SingleFileSend file;
    file.m_path = PathFromPeer(request->m_sourcePath, mode);
    file.m_singleId = id;
    std::uint64_t size = 0;
    std::uint32_t error = 0;
    Bytes content;
    if (file.m_path.empty() || !m_transmit.AddSingleFile(file, size, error, &content)) {
        SendResult(kReqDownloadFile, kStatusFailed, id, error != 0 ? error : win32::kPathNotFound);
        return true;
    }
    ResultAnswer answer;
    answer.m_requestCode = kReqDownloadFile;
    answer.m_id = id;
    answer.SetFileSize(size);
    if (size == 0) {
        answer.m_status = kStatusEmptyFile;
        SendResult(std::move(answer));
        return true;
    }
    if (size <= kInlineFileMax) {
        answer.m_status = kStatusInline;
        answer.m_dataKind = kDataKindFileContent;
        answer.m_data = std::move(content);
        SendResult(std::move(answer));
        return true;
    }
    SendResult(std::move(answer));
    if (size >= kLargeTransferSize)
        m_linkState.largeTransfer.store(true);
    m_transmit.Kick();
    return true;
}

bool CSKernel::HandleUploadAbort(ByteView message) {
    const auto request = ParseAbortRequest(message, Mode());
    if (!request)
        return false;
    const auto entry = m_table.Find(request->m_singleId);
    if (!entry || entry->m_role != TransferRole::TakingUpload)
        return true;
    if (entry->m_kind == TransferKind::GroupMember)
        m_table.DropGroup(entry->m_multiId, false);
    m_table.Drop(request->m_singleId);
    m_transmit.Discard(request->m_singleId);
    m_writer.Discard(entry->m_stagingPath);
    return true;
}

bool CSKernel::HandleForgetTransfer(ByteView message, std::size_t& consumed) {
    const auto request = ParseForgetTransferRequest(message, Mode());
    if (!request)
        return false;
    consumed = kForgetTransferSize;
    m_table.Drop(request->m_singleId);
    return true;
}

bool CSKernel::HandleDownloadAbort(ByteView message) {
    const auto request = ParseAbortRequest(message, Mode());
    if (!request)
        return false;
    if (const auto entry = m_table.Find(request->m_singleId);
        entry && entry->m_kind == TransferKind::GroupMember)
        m_table.DropGroup(entry->m_multiId, false);
    m_table.Drop(request->m_singleId);
    m_transmit.RemoveSingle(request->m_singleId);
    return true;
}

// ---------------------------------------------------------------- groups

namespace {

struct LookedUp {
    std::vector<FileListEntry> m_send;
    std::vector<FileListEntry> m_zero;
    std::vector<platform::FileInfo> m_zeroInfo;
    std::vector<std::uint32_t> m_missing;
    std::uint32_t m_failedId = 0;
    std::uint32_t m_error = 0;
};

LookedUp LookUp(TransferFileStore& store, std::vector<FileListEntry> entries, PeerMode mode) {
    LookedUp result;
    for (FileListEntry& entry : entries) {
        std::uint32_t error = 0;
        std::optional<platform::FileInfo> info;
        if (entry.m_pathTooLong)
            error = kErrorFilenameTooLong;
        else {
            entry.m_path = PathFromPeer(entry.m_path, mode);
            info = store.Info(entry.m_path, error);
            if (info && (info->attributes & platform::attr::kDirectory)) {
                info.reset();
                error = platform::win32::kAccessDenied;
            }
        }
        if (!info) {
            result.m_failedId = entry.m_singleId;
            result.m_error = error != 0 ? error : platform::win32::kFileNotFound;
            result.m_missing.push_back(entry.m_singleId);
        } else if (info->size == 0) {
            result.m_zero.push_back(std::move(entry));
            result.m_zeroInfo.push_back(*info);
        } else {
            result.m_send.push_back(std::move(entry));
        }
    }
    return result;
}

} // namespace

bool CSKernel::HandleDownloadFiles(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseFileListRequest(message, mode);
    if (!request || request->m_code != kReqDownloadFiles)
        return false;
    const std::uint32_t multiId = request->m_multiId;
    LookedUp files = LookUp(m_store, request->m_entries, mode);
    if (!files.m_missing.empty()) {
        SendGroupError(multiId, files.m_error, files.m_failedId);
        return true;
    }
    if (!files.m_zero.empty()) {
        IdListAnswer zero{kRspZeroFiles, multiId, {}};
        for (const FileListEntry& entry : files.m_zero)
            zero.m_singleIds.push_back(entry.m_singleId);
        if (const auto bytes = BuildIdListAnswer(zero))
            Send(*bytes);
        if (mode == PeerMode::BigEndianPosix) {
            for (std::size_t i = 0; i < files.m_zero.size(); ++i) {
                const platform::FileInfo& info = files.m_zeroInfo[i];
                Send(BuildFileTimesRequest({info.attributes,
                                            platform::LocalFileTimeFromFileTime(info.creation),
                                            platform::LocalFileTimeFromFileTime(info.lastAccess),
                                            platform::LocalFileTimeFromFileTime(info.lastWrite),
                                            ToPeerPath(files.m_zero[i].m_path, mode)}));
            }
        }
    }
    const bool allEmpty = files.m_send.empty();
    if (!allEmpty)
        m_transmit.AddDownloadGroup(multiId, files.m_send);
    SendResult(kReqDownloadFiles, kStatusDone, multiId);
    if (allEmpty) {
        txl_MultiFileFinish(multiId, kWhoExplorer);
        return true;
    }
    std::uint32_t error = 0, failedId = 0;
    if (!m_transmit.DoMultiFileJob(multiId, false, error, failedId, kWhoExplorer)) {
        m_transmit.RemoveGroup(multiId);
        m_table.DropGroup(multiId, false);
        SendGroupError(multiId, error, failedId);
        return true;
    }
    m_transmit.Kick();
    return true;
}

bool CSKernel::HandleModuleDownload(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseModuleDownloadRequest(message, mode);
    if (!request)
        return false;
    const std::uint32_t multiId = request->m_multiId;
    const std::uint16_t whoId = request->m_whoId;
    LookedUp files = LookUp(m_store, request->m_entries, mode);
    if (!files.m_missing.empty()) {
        if (const auto bytes =
                BuildIdListAnswer({kRspMissingFiles, multiId, std::move(files.m_missing)}))
            Send(*bytes);
    }
    if (!files.m_zero.empty()) {
        IdListAnswer zero{kRspZeroFiles, multiId, {}};
        for (const FileListEntry& entry : files.m_zero)
            zero.m_singleIds.push_back(entry.m_singleId);
        if (const auto bytes = BuildIdListAnswer(zero))
            Send(*bytes);
    }
    SendResult(kReqIgnored51, kStatusDone, multiId);
    if (files.m_send.empty()) {
        txl_MultiFileFinish(multiId, whoId);
        return true;
    }
    for (const FileListEntry& entry : files.m_send) {
        TransferEntry send = MakeModuleEntry(entry.m_singleId, multiId, whoId, multiId,
                                             entry.m_singleId, entry.m_path, u"");
        send.m_role = TransferRole::Sending;
        send.m_continueOnError = request->m_flag != 0;
        m_table.Add(std::move(send));
    }
    m_transmit.AddModuleGroup(multiId, whoId, request->m_flag != 0, files.m_send);
    std::uint32_t error = 0, failedId = 0;
    if (!m_transmit.DoMultiFileJob(multiId, false, error, failedId, whoId)) {
        m_transmit.RemoveGroup(multiId);
        m_table.DropGroup(multiId, false);
        SendGroupError(multiId, error, failedId);
        return true;
    }
    m_transmit.Kick();
    return true;
}

bool CSKernel::HandleCancelDownloads(ByteView message) {
    const auto request = ParseCancelDownloadsRequest(message, Mode());
    if (!request)
        return false;
    m_table.DropGroup(request->m_multiId, false);
    m_transmit.RemoveGroup(request->m_multiId);
    return true;
}

bool CSKernel::HandleUploadFiles(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseFileListRequest(message, mode);
    if (!request || request->m_code != kReqUploadFiles)
        return false;
    const std::uint32_t multiId = request->m_multiId;
    // A read-only side takes no file at all: the sender learns it before any data flows.
    if (m_readOnly.load()) {
        SendGroupError(multiId, kErrorReadOnlyFile,
                       request->m_entries.empty() ? 0 : request->m_entries.front().m_singleId);
        return true;
    }
    for (const FileListEntry& entry : request->m_entries) {
        if (entry.m_pathTooLong || entry.m_path.empty()) {
            m_table.DropGroup(multiId, true);
            SendGroupError(multiId,
                           entry.m_pathTooLong ? kErrorFilenameTooLong : win32::kPathNotFound,
                           entry.m_singleId);
            return true;
        }
        // An existing target keeps its attributes until the staging file replaces it whole.
        const std::u16string target = PathFromPeer(entry.m_path, mode);
        if (m_table.Add(MakeReceiveEntry(entry.m_singleId, multiId, target,
                                         TransferKind::GroupMember, TransferRole::TakingUpload))) {
            std::lock_guard lock(m_uploadLock);
            m_uploads.insert(entry.m_singleId);
        }
    }
    return true;
}

bool CSKernel::HandleUploadCheck(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseUploadCheckRequest(message, mode);
    if (!request)
        return false;
    UploadCheckAnswer answer;
    answer.m_code = request->m_code == kReqUploadCheckEx ? kRspUploadCheckEx : kRspUploadCheck;
    answer.m_serverReadOnly = m_readOnly.load() ? 1 : 0;
    answer.m_singleId = request->m_singleId;
    std::u16string lastPath;
    for (const FileListEntry& entry : request->m_entries) {
        if (entry.m_pathTooLong) {
            if (answer.m_code == kRspUploadCheckEx)
                answer.m_failed.push_back({kErrorFilenameTooLong, entry.m_singleId});
            continue;
        }
        lastPath = PathFromPeer(entry.m_path, mode);
        std::uint32_t error = 0;
        if (m_store.Info(lastPath, error))
            answer.m_existing.push_back(entry.m_singleId);
        else if (answer.m_code == kRspUploadCheckEx && error != win32::kFileNotFound)
            answer.m_failed.push_back({error, entry.m_singleId});
    }
    if (const auto root = DriveRootOf(lastPath)) {
        if (const auto space = m_files.GetFreeSpace(*root))
            answer.m_enoughSpace = space->freeToCaller > request->m_totalSize ? 1 : 0;
        answer.m_fileSystemFits = 1;
        if (request->m_checkFileSystem == 1) {
            if (const auto large = m_files.CanHoldLargeFiles(*root); large && !*large)
                answer.m_fileSystemFits = 0;
        }
        if (const auto volume = m_files.GetVolumeInformation(*root))
            answer.m_volumeReadOnly =
                (volume->flags & platform::volume_flags::kReadOnlyVolume) != 0 ? 1 : 0;
    }
    if (const auto bytes = BuildUploadCheckAnswer(answer))
        Send(*bytes);
    return true;
}

bool CSKernel::HandleCancelUploads(ByteView message) {
    const auto request = ParseCancelUploadsRequest(message, Mode());
    if (!request)
        return false;
    m_transmit.CloseGroupAndDelete(request->m_multiId);
    m_transmit.RemoveGroup(request->m_multiId);
    m_table.DropGroup(request->m_multiId, true);
    return true;
}

bool CSKernel::HandleMakeFolders(ByteView message) {
    const PeerMode mode = Mode();
    const auto request = ParseFileListRequest(message, mode);
    if (!request || request->m_code != kReqMakeFolders)
        return false;
    for (const FileListEntry& entry : request->m_entries) {
        std::uint32_t error = 0;
        if (m_readOnly.load())
            error = kErrorReadOnlyFile;
        else if (entry.m_pathTooLong)
            error = kErrorFilenameTooLong;
        else
            error = MakeFolderChain(PathFromPeer(entry.m_path, mode));
        if (error == win32::kAlreadyExists)
            error = 0; // a folder that is there already is what the group needs
        if (error != 0) {
            SendGroupError(request->m_multiId, error, entry.m_singleId);
            return true;
        }
    }
    return true;
}

// ---------------------------------------------------------------- the rest

bool CSKernel::HandleSignal(ByteView message) {
    const auto request = ParseSignalRequest(message);
    if (!request)
        return false;
    m_host.PostFrameMessage(
        kMessageSignal, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(request->m_value)),
        0);
    return true;
}

bool CSKernel::HandleModuleData(ByteView message) {
    const auto request = ParseModuleDataRequest(message, Mode());
    if (!request)
        return false;
    if (!m_host.ModuleData(request->m_moduleName, request->m_data)) {
        if (const auto bytes =
                BuildModuleDataRequest(MakeModuleUnexistAnswer(request->m_moduleName)))
            Send(*bytes);
    }
    return true;
}

bool CSKernel::HandleFileTimes(ByteView message, std::size_t& consumed) {
    const PeerMode mode = Mode();
    const auto parsed = ParseFileTimesRequest(message, mode);
    if (!parsed)
        return false;
    consumed = parsed->m_messageSize;
    if (m_readOnly.load())
        return true;
    const FileTimesRequest& r = parsed->m_request;
    const std::u16string path = PathFromPeer(r.m_name, mode);
    const std::uint32_t error =
        m_times.Apply(path, {r.m_attributes, r.m_creationTime, r.m_lastAccessTime,
                             r.m_lastWriteTime, mode == PeerMode::LittleEndianPosix});
    if (error != 0)
        PX_TRACE(m_trace, TraceChannel::Transfer, "PX::file times of %s not set: %u",
                 Narrow(path).c_str(), error);
    return true;
}

bool CSKernel::HandleErrorTexts(ByteView message) {
    const auto request = ParseErrorTextsRequest(message, Mode());
    if (!request)
        return false;
    ErrorTextsAnswer answer;
    for (const std::uint32_t error : request->m_errors) {
        const std::string text = platform::SystemErrorText(error);
        if (!text.empty())
            answer.m_entries.push_back({error, platform::Utf16FromAnsi(text)});
    }
    Send(BuildErrorTextsAnswer(answer));
    return true;
}

bool CSKernel::HandleExtraXml(ByteView message) {
    const auto request = ParseExtraXmlRequest(message, Mode());
    if (!request) {
        // Texts above the limit are ignored as the protocol says, not treated as damage.
        if (message.size() >= 5)
            return true;
        return false;
    }
    m_host.ExtraXml(request->m_xml);
    return true;
}

} // namespace pontix
