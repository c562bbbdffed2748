#include "hosts/remote_host.h"

#include "app/language_texts.h"
#include "app/trace.h"
#include "hosts/file_functions.h"
#include "hosts/host_texts.h"
#include "hosts/listing_order.h"
#include "hosts/path_functions.h"
#include "hosts/remote_host_text.h"
#include "hosts/size_texts.h"
#include "link/link_state.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "protocol/wire_fields.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <thread>

namespace pontix {

namespace {

namespace win32 = platform::win32;
using platform::AnsiFromUtf16;
using platform::Utf16FromAnsi;

// Files of a copied tree sent or fetched in one group: few enough that the progress moves and that
// a failure is found soon, many enough that checks and group ends do not set the pace.
constexpr std::size_t kTreeBatchFiles = 1000;
constexpr unsigned kIdCopyProcess = 61476;
constexpr unsigned kIdCreateFolderProcess = 61489;
constexpr unsigned kIdDeleteFolderProcess = 61491;
constexpr unsigned kIdDeleteFailReason = 61471;
constexpr unsigned kIdCopyFailReason = 61475;
constexpr unsigned kIdRenameFail = 61493;
constexpr unsigned kIdMakeFolderFail = 61495;
constexpr unsigned kIdReplaceExisting = 61499;
constexpr unsigned kIdReplaceReadOnly = 61472;
constexpr unsigned kIdReplaceSystem = 61474;
constexpr unsigned kIdFileMissingBusy = 61500;

constexpr std::uint64_t kLargeFileSize = 4'294'967'296;
// The Windows error a request is cancelled with when the person aborts.
constexpr std::uint32_t kAbortError = win32::kOperationAborted;
// The link-down code that may stand as a reply status.
constexpr int kStatusLinkDownCode = 0xFF00;

std::u16string WideOf(const std::string& ansi, const std::u16string& wide) {
    return wide.empty() ? Utf16FromAnsi(ansi) : wide;
}

// The other PC's times are its local times; shown as they are.
std::string PeerTimeText(platform::FileTime local) {
    if (local == 0)
        return {};
    return LocalTimeText(platform::FileTimeFromLocalFileTime(local));
}

bool IsLinkGoneStatus(int status) {
    return status == CCKernel::kStatusLinkLost || status == 13 || status == kStatusLinkDownCode;
}

// A file met in a tree walk, as a copy takes it.
TransferItem TreeFile(const std::u16string& path, std::uint64_t size, platform::FileTime creation,
                      platform::FileTime lastAccess, platform::FileTime lastWrite,
                      std::uint32_t attributes) {
    TransferItem item;
    item.m_path = AnsiFromUtf16(path);
    item.m_widePath = path;
    item.m_size = size;
    item.m_creation = creation;
    item.m_lastAccess = lastAccess;
    item.m_lastWrite = lastWrite;
    item.m_attributes = attributes;
    return item;
}

} // namespace

CRemoteHost::CRemoteHost(const HostServices& services, RemoteHostLink link, RemoteHostTimes times)
    : CBaseHost(services), m_link(link), m_times(times),
      m_thisPc(services.m_files, link.m_client.Store()) {}

HostTexts CRemoteHost::Errors() const {
    return HostTexts(Texts(), Shared(), GetTrace());
}

bool CRemoteHost::LinkUp() const {
    return m_link.m_client.LoggedIn();
}

// ---------------------------------------------------------------- texts

std::string CRemoteHost::OffLineText() {
    return Errors().GetErrorText(CCKernel::kStatusLinkLost);
}

std::string CRemoteHost::UserAbortText() {
    return Errors().GetErrorText(8);
}

std::optional<std::string> CRemoteHost::TooLongForRequest(const std::u16string& path) {
    // The request counts a path's bytes in 16 bits: a longer path would wrap the count and
    // its failure read as an empty folder or a lost link, so it is refused before sending.
    if (FitsWide16(path))
        return std::nullopt;
    return Errors().GetSystemErrorText(win32::kFilenameExceedRange);
}

void CRemoteHost::ProgressText(const char* key, unsigned id, const std::string& name) {
    if (!Interaction().ProgressRunning())
        return;
    Interaction().ProgressItem(HostTexts::Format(Texts().LoadText(key, id), {name}));
}

void CRemoteHost::BuildErrorMessageUnicodeString(const char* key, unsigned id,
                                                 const std::string& name) {
    const std::string format = Texts().LoadText(key, id);
    std::u16string desc = Shared().ErrorDesc();
    PX_TRACE(GetTrace(), TraceChannel::General,
             "BuildErrorMessageUnicodeString() lpwMsgFmt length: %d, CBaseHost::m_lpwErrorDesc: %d",
             static_cast<int>(format.size()), static_cast<int>(desc.size()));
    if (desc.empty())
        return;
    if (desc.size() > 512)
        desc.resize(512);
    Shared().SetErrorDesc(Utf16FromAnsi(HostTexts::Format(format, {name, AnsiFromUtf16(desc)})));
}

void CRemoteHost::BuildErrorMessageUnicodeString(const char* key, unsigned id,
                                                 const std::string& oldName,
                                                 const std::string& newName) {
    const std::string format = Texts().LoadText(key, id);
    std::u16string desc = Shared().ErrorDesc();
    PX_TRACE(GetTrace(), TraceChannel::General,
             "BuildErrorMessageUnicodeString() lpwMsgFmt length: %d, CBaseHost::m_lpwErrorDesc: %d",
             static_cast<int>(format.size()), static_cast<int>(desc.size()));
    if (desc.empty())
        return;
    if (desc.size() > 512)
        desc.resize(512);
    Shared().SetErrorDesc(
        Utf16FromAnsi(HostTexts::Format(format, {oldName, newName, AnsiFromUtf16(desc)})));
}

// ---------------------------------------------------------------- waits

CRemoteHost::WaitOutcome CRemoteHost::ShortWait() {
    WaitOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + m_times.m_shortWait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // No answer is not a success: the request counts as failed for lack of time.
            outcome.m_status = LinkUp() ? 1 : CCKernel::kStatusLinkLost;
            outcome.m_localError = win32::kSemTimeout;
            break;
        }
        const auto reply = m_link.m_client.ReplyEvent().Wait(left);
        // Group replies carry their multi id; a single request's reply carries none.
        if (reply && reply->m_value == 0) {
            outcome.m_status = reply->m_status;
            break;
        }
    }
    Shared().m_FileOprStatus = outcome.m_status;
    return outcome;
}

std::uint64_t CRemoteHost::ProgressMark() const {
    return Interaction().ProgressValue() + m_link.m_client.FilesCompleted() +
           m_link.m_client.BytesCompleted();
}

void CRemoteHost::CancelWait(std::uint32_t id, WaitKind kind) {
    switch (kind) {
    case WaitKind::GroupDownload:
    case WaitKind::Tree:
        m_link.m_client.CancelDownloads(id, kAbortError);
        break;
    case WaitKind::GroupUpload:
        m_link.m_client.CancelUploads(id);
        break;
    case WaitKind::SingleDownload:
        m_link.m_client.DownloadAbort(id, kAbortError);
        break;
    case WaitKind::SingleUpload:
        m_link.m_client.UploadAbort(id, kAbortError);
        break;
    case WaitKind::Other:
        break;
    }
}

CRemoteHost::WaitOutcome CRemoteHost::PolledWait(std::uint32_t id, WaitKind kind,
                                                 bool withTimeLimit) {
    const char* prefix =
        kind == WaitKind::Tree ? "CopyChildTree_Download()" : "CopyMultiFile_Download()";
    WaitOutcome outcome;
    std::chrono::milliseconds waited{0};
    std::uint64_t mark = ProgressMark();
    std::optional<BlockProgress> blocks;
    unsigned turns = 0;
    for (;;) {
        const auto reply = m_link.m_client.ReplyEvent().Wait(m_times.m_pollSlice);
        if (reply) {
            const bool mine = reply->m_value == 0 || reply->m_value == id;
            PX_TRACE(GetTrace(), TraceChannel::Transfer,
                     "%s Get finish notice and check if the grp id is matched, dwMultiFileId: %d, "
                     "m_FileOprGrpID: %d, fGo: %d",
                     prefix, static_cast<int>(reply->m_value), static_cast<int>(id), mine ? 0 : 1);
            if (mine) {
                outcome.m_status = reply->m_status;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A big file shows its blocks as they go, so its progress neither stands at 0 % nor
        // looks stalled while it moves. The table is walked every tenth turn, not every 10 ms:
        // a group's table holds an entry per file, and the link threads share its lock.
        if (kind != WaitKind::Other && id != 0 && ++turns % 10 == 0) {
            if (auto now = m_link.m_client.TransferProgress(id); now && now != blocks) {
                blocks = now;
                Interaction().ProgressStep(now->m_done, now->m_total);
            }
        }
        waited += m_times.m_pollSlice;
        if (const std::uint64_t now = ProgressMark(); now != mark) {
            mark = now;
            waited = std::chrono::milliseconds(0);
        }
        if (withTimeLimit && waited >= m_times.m_middleTimeout) {
            PX_TRACE(GetTrace(), TraceChannel::Transfer,
                     "%s break waiting loop due to nTimeCount reach HOST_MIDDLE_OPERATION_TIMEOUT, "
                     "nTimeCount: %d",
                     prefix, static_cast<int>(waited.count()));
            // Silence for that long is a failure, not the success of a stale status; the other
            // side is told, so it does not go on with a transfer nobody waits for.
            CancelWait(id, kind);
            outcome.m_status = LinkUp() ? 1 : CCKernel::kStatusLinkLost;
            outcome.m_localError = win32::kSemTimeout;
            break;
        }
        if (IsAborted()) {
            CancelWait(id, kind);
            std::this_thread::sleep_for(m_times.m_abortPause);
            PX_TRACE(GetTrace(), TraceChannel::Transfer,
                     "%s break waiting loop due to user press abort", prefix);
            outcome.m_status = 8;
            break;
        }
    }
    Shared().m_FileOprStatus = outcome.m_status;
    PX_TRACE(GetTrace(), TraceChannel::Transfer,
             "%s Leave waiting for group id: %d, m_FileOprStatus: %d", prefix, static_cast<int>(id),
             outcome.m_status);
    return outcome;
}

std::string CRemoteHost::ResultText(const WaitOutcome& outcome, std::uint32_t groupId,
                                    WaitKind kind) {
    const int result = outcome.m_status;
    if (result == 0)
        return {};
    if (result == 8)
        return UserAbortText();
    // Whatever the last answer said, a copy that the link's loss ended is off-line.
    if (IsLinkGoneStatus(result) || !LinkUp())
        return OffLineText();
    if (outcome.m_localError != 0)
        return Errors().GetSystemErrorText(outcome.m_localError);
    if (result == 1) {
        const ErrorDetails details = m_link.m_client.LastError();
        Shared().m_lastRemoteError = details.m_error;
        // The rest of a failed group is called off on both sides.
        if (details.m_valid && groupId != 0) {
            if (kind == WaitKind::GroupUpload)
                m_link.m_client.CancelUploads(groupId);
            else
                m_link.m_client.CancelDownloads(groupId, details.m_error);
        }
        if (!details.m_message.empty())
            return details.m_message;
        if (details.m_error != 0)
            return Errors().FormatErrMsg(details.m_error, false,
                                         static_cast<PeerMode>(m_link.m_state.peerMode.load()));
    }
    return Errors().GetErrorText(result);
}

std::string CRemoteHost::ReasonOf(const WaitOutcome& outcome) {
    if (IsLinkGoneStatus(outcome.m_status) || !LinkUp())
        return OffLineText();
    if (outcome.m_localError != 0)
        return Errors().GetSystemErrorText(outcome.m_localError);
    if (outcome.m_status == 1) {
        const ErrorDetails details = m_link.m_client.LastError();
        Shared().m_lastRemoteError = details.m_error;
        if (details.m_error != 0)
            return Errors().FormatErrMsg(details.m_error, false,
                                         static_cast<PeerMode>(m_link.m_state.peerMode.load()));
    }
    return Errors().GetErrorText(outcome.m_status);
}

// ---------------------------------------------------------------- confirmations

CRemoteHost::ReplaceDecision CRemoteHost::ConfirmReplace(const ReplaceFacts& facts,
                                                         std::string& error) {
    if (Shared().m_yesToAll)
        return ReplaceDecision::Copy;
    ConfirmQuestion question;
    question.m_path = facts.m_targetPath;
    const std::string name = LeafName(facts.m_targetPath);
    if (facts.m_targetAttributes & platform::attr::kSystem) {
        question.m_kind = ConfirmKind::ReplaceSystem;
        question.m_text =
            name + " " +
            Texts().LoadText("IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_SYSTEM_FILE", kIdReplaceSystem);
    } else if (facts.m_targetAttributes & platform::attr::kReadOnly) {
        question.m_kind = ConfirmKind::ReplaceReadOnly;
        question.m_text = name + " " +
                          Texts().LoadText("IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_READLONLY_FILE",
                                           kIdReplaceReadOnly);
    } else {
        question.m_kind = ConfirmKind::ReplaceExisting;
        question.m_text = HostTexts::Format(
            Texts().LoadText("IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_EXIST_FILE", kIdReplaceExisting),
            {name, facts.m_targetSize, facts.m_targetTime, facts.m_sourceSize, facts.m_sourceTime});
    }
    Interaction().ProgressHide();
    const ConfirmAnswer answer = Interaction().ConfirmReplace(question);
    Interaction().ProgressShow();
    switch (answer) {
    case ConfirmAnswer::Yes:
        return ReplaceDecision::Copy;
    case ConfirmAnswer::YesToAll:
        Shared().m_yesToAll = true;
        return ReplaceDecision::Copy;
    case ConfirmAnswer::No:
        return ReplaceDecision::Skip;
    case ConfirmAnswer::Abort:
        break;
    }
    Shared().m_abort = true;
    error = UserAbortText();
    return ReplaceDecision::Stop;
}

CRemoteHost::ReplaceDecision CRemoteHost::ConfirmRemoteTarget(
    const std::u16string& target, std::uint64_t sourceSize, platform::FileTime sourceTime,
    std::map<std::u16string, ListingAnswer>& listings, std::string& error) {
    ReplaceFacts facts;
    facts.m_targetPath = AnsiFromUtf16(target);
    facts.m_sourceSize = FormatSizeUnits(static_cast<double>(sourceSize), 1);
    facts.m_sourceTime = LocalTimeText(sourceTime);
    const std::u16string folder = WideParentFolder(target);
    auto listed = listings.find(folder);
    if (listed == listings.end()) {
        std::string ignored;
        bool linkLost = false;
        listed =
            listings
                .emplace(folder,
                         ListRemote(folder, false, ignored, linkLost).value_or(ListingAnswer{}))
                .first;
    }
    // Without a record (a listing that failed) the question shows the plain form.
    const std::u16string name = WideLeafName(target);
    for (const DirectoryRecord& record : listed->second.m_records) {
        if (record.m_name != name)
            continue;
        facts.m_targetAttributes = record.m_attributes;
        facts.m_targetSize = FormatSizeUnits(static_cast<double>(record.m_size), 1);
        facts.m_targetTime = PeerTimeText(record.m_lastWriteTime);
        break;
    }
    return ConfirmReplace(facts, error);
}

std::optional<platform::FileInfo> CRemoteHost::LocalInfo(const std::u16string& path) {
    std::uint32_t error = 0;
    auto info = m_link.m_client.Store().Info(path, error);
    if (!info)
        platform::SetLastError(error);
    return info;
}

CRemoteHost::ReplaceDecision CRemoteHost::ConfirmLocalTarget(const std::u16string& target,
                                                             const TransferItem& source,
                                                             std::string& error) {
    const auto info = LocalInfo(target);
    if (!info) {
        const std::uint32_t code = platform::LastError();
        if (code == win32::kFileNotFound || code == win32::kPathNotFound) {
            PX_TRACE(GetTrace(), TraceChannel::Transfer, "Can't find path error code: %d (len: %d)",
                     static_cast<int>(code), static_cast<int>(target.size() * 2));
            return ReplaceDecision::Copy;
        }
        error = HostTexts::Format(
            Texts().LoadText("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kIdCopyFailReason),
            {AnsiFromUtf16(target), Errors().GetSystemErrorText(code)});
        return ReplaceDecision::Stop;
    }
    ReplaceFacts facts;
    facts.m_targetPath = AnsiFromUtf16(target);
    facts.m_targetAttributes = info->attributes;
    facts.m_targetSize = FormatSizeUnits(static_cast<double>(info->size), 1);
    facts.m_targetTime = LocalTimeText(info->lastWrite);
    facts.m_sourceSize = FormatSizeUnits(static_cast<double>(source.m_size), 1);
    facts.m_sourceTime = PeerTimeText(source.m_lastWrite);
    return ConfirmReplace(facts, error);
}

// ---------------------------------------------------------------- simple requests

std::string CRemoteHost::MakeDirectory(const std::string& path, const std::u16string& widePath) {
    const std::u16string wide = WideOf(path, widePath);
    if (auto tooLong = TooLongForRequest(wide))
        return *tooLong;
    WaitOutcome outcome;
    m_link.m_client.ReplyEvent().Reset();
    if (LinkUp() && m_link.m_client.MakeFolder(wide, NextId()))
        outcome = ShortWait();
    else
        outcome.m_status = CCKernel::kStatusLinkLost;
    if (outcome.m_status == 0)
        return {};
    Shared().SetErrorDesc(Utf16FromAnsi(ReasonOf(outcome)));
    BuildErrorMessageUnicodeString("IDS_VARDO_MSG_ERR_MKDIR_FAIL", kIdMakeFolderFail,
                                   AnsiFromUtf16(WideLeafName(WithoutTrailingSeparator(wide))));
    return AnsiFromUtf16(Shared().ErrorDesc());
}

std::string CRemoteHost::RenameW(const std::u16string& oldPath, const std::u16string& newPath) {
    for (const std::u16string* path : {&oldPath, &newPath})
        if (auto tooLong = TooLongForRequest(*path))
            return *tooLong;
    WaitOutcome outcome;
    m_link.m_client.ReplyEvent().Reset();
    if (LinkUp() && m_link.m_client.Rename(oldPath, newPath, NextId()))
        outcome = ShortWait();
    else
        outcome.m_status = CCKernel::kStatusLinkLost;
    if (outcome.m_status == 0)
        return {};
    Shared().SetErrorDesc(Utf16FromAnsi(ReasonOf(outcome)));
    BuildErrorMessageUnicodeString("IDS_VARDO_MSG_ERR_RENAME_FAIL", kIdRenameFail,
                                   AnsiFromUtf16(WideLeafName(oldPath)),
                                   AnsiFromUtf16(WideLeafName(newPath)));
    return AnsiFromUtf16(Shared().ErrorDesc());
}

std::vector<CDriveItem> CRemoteHost::GetDriveList() {
    std::vector<CDriveItem> drives;
    const auto mode = static_cast<PeerMode>(m_link.m_state.peerMode.load());
    for (const DriveRecord& record : m_link.m_client.RemoteDrives()) {
        CDriveItem item;
        char name[8];
        std::snprintf(name, sizeof name, "%c:", static_cast<char>(record.m_letter));
        item.m_name = name;
        item.m_wideName = Utf16FromAnsi(item.m_name);
        item.m_driveType = record.m_type;
        if (record.m_type >= kDriveRemovable && record.m_type <= kDriveRamDisk)
            item.m_driveType = record.m_type + 1u;
        if ((mode == PeerMode::BigEndianPosix || mode == PeerMode::LittleEndianPosix) &&
            record.m_peerText1) {
            item.m_wideName = *record.m_peerText1;
            item.m_name = AnsiFromUtf16(item.m_wideName);
        }
        drives.push_back(std::move(item));
    }
    return drives;
}

// ---------------------------------------------------------------- listings

std::optional<ListingAnswer> CRemoteHost::ListRemote(const std::u16string& folder, bool showErrors,
                                                     std::string& error, bool& linkLost) {
    linkLost = false;
    if (auto tooLong = TooLongForRequest(folder)) {
        error = *tooLong;
        return std::nullopt;
    }
    CCKernel& client = m_link.m_client;
    client.AnswerEvent().Reset();
    if (!LinkUp() || !client.ListFolder(folder)) {
        linkLost = true;
        return std::nullopt;
    }
    std::optional<Reply> answer;
    std::chrono::milliseconds waited{0};
    while (!answer && waited < m_times.m_listingLimit) {
        answer = client.AnswerEvent().Wait(m_times.m_listingSlice);
        waited += m_times.m_listingSlice;
    }
    if (answer && answer->m_status == CCKernel::kStatusLinkLost) {
        linkLost = true;
        return std::nullopt;
    }
    if (answer && answer->m_status == 0)
        return client.RemoteListing();
    std::uint32_t code = answer ? client.LastError().m_error : win32::kSemTimeout;
    if (code == win32::kAccessDenied || code == win32::kFileNotFound)
        return ListingAnswer{};
    if (!LinkUp() || code == static_cast<std::uint32_t>(kStatusLinkDownCode) ||
        code == static_cast<std::uint32_t>(CCKernel::kStatusLinkLost)) {
        linkLost = true;
        return std::nullopt;
    }
    if (code == 0)
        code = win32::kPathNotFound;
    error = HostTexts::Format(
        " %s : %s", {AnsiFromUtf16(folder),
                     Errors().FormatErrMsg(code, false,
                                           static_cast<PeerMode>(m_link.m_state.peerMode.load()))});
    if (showErrors) {
        Interaction().ProgressHide();
        Interaction().MessageBox(error, "Error", message_box::kIconExclamation);
        Interaction().ProgressShow();
    }
    return std::nullopt;
}

FileList CRemoteHost::GetFileList(const std::string& folder, const std::u16string& wideFolder,
                                  bool showErrors) {
    FileList list;
    std::string error;
    bool linkLost = false;
    const auto listing = ListRemote(WideOf(folder, wideFolder), showErrors, error, linkLost);
    if (!listing) {
        if (!linkLost)
            list.m_outcome = ListOutcome::Failed;
        return list;
    }
    for (const DirectoryRecord& record : listing->m_records) {
        CFileItem item;
        item.m_attributes = record.m_attributes;
        item.m_wideName = record.m_name;
        item.m_name = AnsiFromUtf16(record.m_name);
        item.m_isFolder = (record.m_attributes & platform::attr::kDirectory) != 0;
        item.m_isReparsePoint = (record.m_attributes & platform::attr::kReparsePoint) != 0;
        item.m_size = record.m_size;
        item.m_sizeText = FormatSizeText(record.m_size);
        item.m_timeForm = ItemTimeForm::FileTime;
        item.m_creation = static_cast<std::int64_t>(record.m_creationTime);
        item.m_lastAccess = static_cast<std::int64_t>(record.m_lastAccessTime);
        item.m_lastWrite = static_cast<std::int64_t>(record.m_lastWriteTime);
        // The other PC sends its local times.
        item.m_writeTimeText = PeerTimeText(record.m_lastWriteTime);
        list.m_items.push_back(std::move(item));
    }
    SortListing(list.m_items);
    return list;
}

// ---------------------------------------------------------------- deletes

std::string CRemoteHost::DeleteOneFile(const std::string& file, const std::u16string& wideFile,
                                       bool&) {
    const std::u16string wide = WideOf(file, wideFile);
    ProgressText("IDS_VARDO_DELFILE_PROCESS_MSG", 0, AnsiFromUtf16(WideLeafName(wide)));
    return DeleteRemote(wide, false);
}

std::string CRemoteHost::DeleteChildTree(const std::string& folder,
                                         const std::u16string& wideFolder, bool&) {
    if (IsAborted())
        return UserAbortText();
    const std::u16string wide = WithoutTrailingSeparator(WideOf(folder, wideFolder));
    ProgressText("IDS_VARDO_DELDIR_PROCESS_MSG", kIdDeleteFolderProcess,
                 AnsiFromUtf16(WideLeafName(wide)));
    return DeleteRemote(wide, true);
}

std::string CRemoteHost::DeleteRemote(const std::u16string& wide, bool folder) {
    if (auto tooLong = TooLongForRequest(wide))
        return *tooLong;
    WaitOutcome outcome;
    m_link.m_client.ReplyEvent().Reset();
    const bool sent = LinkUp() && (folder ? m_link.m_client.DeleteFolder(wide, NextId())
                                          : m_link.m_client.DeleteFile(wide, NextId()));
    if (sent)
        outcome = PolledWait(0, WaitKind::Other, folder);
    else
        outcome.m_status = CCKernel::kStatusLinkLost;
    if (outcome.m_status == 0)
        return {};
    return HostTexts::Format(
        Texts().LoadText("IDS_VARDO_MSG_ERR_DELETE_FAIL_REASON", kIdDeleteFailReason),
        {AnsiFromUtf16(wide), outcome.m_status == 8 ? UserAbortText() : ReasonOf(outcome)});
}

std::string CRemoteHost::DeleteLocalSource(const std::u16string& path) {
    const std::uint32_t attributes = m_thisPc.GetAttributes(path);
    if (attributes != platform::kInvalidFileAttributes &&
        (attributes & platform::attr::kReadOnly) != 0)
        m_thisPc.SetAttributes(path, attributes & ~platform::attr::kReadOnly);
    const bool removed = (attributes != platform::kInvalidFileAttributes &&
                          (attributes & platform::attr::kDirectory) != 0)
                             ? m_thisPc.RemoveFolder(path)
                             : m_thisPc.DeleteFile(path);
    if (removed)
        return {};
    return HostTexts::Format(
        Texts().LoadText("IDS_VARDO_MSG_ERR_DELETE_FAIL_REASON", kIdDeleteFailReason),
        {AnsiFromUtf16(path), Errors().GetSystemErrorText(platform::LastError())});
}

// ---------------------------------------------------------------- one file

std::string CRemoteHost::CopyOneFile(const std::string& file, const std::u16string& wideFile,
                                     bool move) {
    const std::u16string source = WideOf(file, wideFile);
    if (!LinkUp())
        return OffLineText();
    if (IsAborted())
        return UserAbortText();
    const auto target = Context().MapWide(source);
    if (!target)
        return HostTexts::Format(
            Texts().LoadText("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kIdCopyFailReason),
            {AnsiFromUtf16(source), Errors().GetSystemErrorText(win32::kFilenameExceedRange)});
    CCKernel& client = m_link.m_client;
    const std::uint32_t id = NextId();
    std::string error;
    WaitOutcome outcome;
    std::uint64_t uploadedBytes = 0;
    if (Direction() == TransferDirection::Download) {
        TransferItem item;
        item.m_widePath = source;
        if (ConfirmLocalTarget(*target, item, error) != ReplaceDecision::Copy)
            return error;
        ProgressText("IDS_VARDO_COPY_PROCESS_MSG", kIdCopyProcess,
                     AnsiFromUtf16(WideLeafName(source)));
        PX_TRACE(GetTrace(), TraceChannel::Transfer, "DownLoad:S[%s]=>D[%s]",
                 AnsiFromUtf16(source).c_str(), AnsiFromUtf16(*target).c_str());
        client.ReplyEvent().Reset();
        if (!client.DownloadFile({id, source, *target, std::nullopt}))
            return LinkUp() ? Errors().GetErrorText(1) : OffLineText();
        outcome = PolledWait(id, WaitKind::SingleDownload, true);
    } else {
        const auto info = LocalInfo(source);
        if (!info)
            return HostTexts::Format(
                Texts().LoadText("IDS_ZEV_MSG_ERR_FILE_MISSING_BUSY", kIdFileMissingBusy), {});
        uploadedBytes = info->size;
        // Whether the target exists, through the check the group uploads use.
        const std::uint32_t checkId = NextId();
        client.ReplyEvent().Reset();
        if (!client.UploadCheck(checkId, info->size, info->size >= kLargeFileSize, {{id, *target}}))
            return OffLineText();
        const WaitOutcome check = PolledWait(0, WaitKind::Other, true);
        if (check.m_status != 0)
            return UploadCheckText(check);
        bool replace = false;
        const auto existing = client.ExistingTargets();
        if (std::find(existing.begin(), existing.end(), id) != existing.end()) {
            std::map<std::u16string, ListingAnswer> listings;
            switch (ConfirmRemoteTarget(*target, info->size, info->lastWrite, listings, error)) {
            case ReplaceDecision::Copy:
                replace = true;
                break;
            case ReplaceDecision::Skip:
                return {};
            case ReplaceDecision::Stop:
                return error;
            }
        }
        ProgressText("IDS_VARDO_COPY_PROCESS_MSG", kIdCopyProcess,
                     AnsiFromUtf16(WideLeafName(source)));
        PX_TRACE(GetTrace(), TraceChannel::Transfer, "UpLoad:S[%s]=>D[%s]",
                 AnsiFromUtf16(source).c_str(), AnsiFromUtf16(*target).c_str());
        client.ReplyEvent().Reset();
        if (!client.UploadBegin(source, *target, replace, id))
            return LinkUp() ? ResultText({1, 0}, 0, WaitKind::SingleUpload) : OffLineText();
        outcome = PolledWait(id, WaitKind::SingleUpload, true);
    }
    if (outcome.m_status == kStatusMissing)
        return HostTexts::Format(
            Texts().LoadText("IDS_ZEV_MSG_ERR_FILE_MISSING_BUSY", kIdFileMissingBusy), {});
    if (outcome.m_status != 0)
        return ResultText(outcome, 0, WaitKind::Other);
    if (Direction() == TransferDirection::Download) {
        const auto arrived = LocalInfo(*target);
        Shared().m_copied.AddFile(arrived ? arrived->size : 0);
    } else {
        Shared().m_copied.AddFile(uploadedBytes);
    }
    if (!move)
        return {};
    if (Direction() == TransferDirection::Download) {
        bool folderMayGo = true;
        return DeleteOneFile(AnsiFromUtf16(source), source, folderMayGo);
    }
    return DeleteLocalSource(source);
}

// ---------------------------------------------------------------- groups

std::string CRemoteHost::UploadCheckText(const WaitOutcome& check) {
    if (check.m_status == 1 && LinkUp() && check.m_localError == 0) {
        const ErrorDetails details = m_link.m_client.LastError();
        if (details.m_error == win32::kWriteProtect && details.m_secondCode == 0)
            return std::string(host_text::kLargeFileNeedsNtfs);
        if (details.m_error == win32::kWriteProtect || details.m_error == win32::kDiskFull)
            return Errors().GetSystemErrorText(details.m_error);
    }
    return ResultText(check, 0, WaitKind::Other);
}

std::string CRemoteHost::CopyMultiFile_Download(const std::string&,
                                                std::vector<TransferItem>& items, bool job) {
    PX_TRACE(GetTrace(), TraceChannel::Transfer,
             "CopyMultiFile_Download() bIgnoreShowCopyProgress: %d enter...", job ? 1 : 0);
    if (!LinkUp())
        return OffLineText();
    const CopyContext& context = job ? JobContext() : Context();
    const std::uint32_t multiId = NextId();
    std::vector<DownloadItem> requests;
    std::vector<std::uint64_t> listedBytes;
    for (TransferItem& item : items) {
        if (IsAborted())
            return UserAbortText();
        const std::u16string source = WideOf(item.m_path, item.m_widePath);
        const auto target = context.MapWide(source);
        if (!target)
            return HostTexts::Format(
                Texts().LoadText("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kIdCopyFailReason),
                {AnsiFromUtf16(source), Errors().GetSystemErrorText(win32::kFilenameExceedRange)});
        std::string error;
        switch (ConfirmLocalTarget(*target, item, error)) {
        case ReplaceDecision::Copy:
            break;
        case ReplaceDecision::Skip:
            item.m_kept = true;
            continue;
        case ReplaceDecision::Stop:
            return error;
        }
        DownloadItem request{NextId(), source, *target, std::nullopt};
        if (item.m_attributes != 0 || item.m_lastWrite != 0)
            request.m_times = FileTimesValues{item.m_attributes, item.m_creation, item.m_lastAccess,
                                              item.m_lastWrite, false};
        requests.push_back(std::move(request));
        listedBytes.push_back(item.m_size);
    }
    if (requests.empty())
        return {};
    ProgressText("IDS_VARDO_COPY_PROCESS_MSG", kIdCopyProcess,
                 AnsiFromUtf16(WideLeafName(requests.front().m_remotePath)));
    PX_TRACE(GetTrace(), TraceChannel::Transfer,
             "CopyMultiFile_Download() After download operation and waiting for finish. (group "
             "id: %d)",
             static_cast<int>(multiId));
    m_link.m_client.ReplyEvent().Reset();
    if (!m_link.m_client.DownloadFiles(multiId, requests))
        return LinkUp() ? Errors().GetErrorText(1) : OffLineText();
    const std::string error = ResultText(PolledWait(multiId, WaitKind::GroupDownload, true),
                                         multiId, WaitKind::GroupDownload);
    if (!error.empty())
        return error;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto arrived = LocalInfo(requests[i].m_localPath);
        Shared().m_copied.AddFile(arrived ? arrived->size : listedBytes[i]);
    }
    return {};
}

std::string CRemoteHost::CopyMultiFile_Upload(const std::string&, std::vector<TransferItem>& items,
                                              bool move) {
    if (!LinkUp())
        return OffLineText();
    CCKernel& client = m_link.m_client;
    const std::uint32_t multiId = NextId();
    const std::uint32_t checkId = NextId();
    struct Planned {
        UploadGroupFile m_file;
        std::uint64_t m_size = 0;
        platform::FileTime m_lastWrite = 0;
    };
    std::vector<Planned> planned;
    std::vector<FileListEntry> checks;
    std::uint64_t total = 0;
    bool large = false;
    for (const TransferItem& item : items) {
        const std::u16string source = WideOf(item.m_path, item.m_widePath);
        const auto target = Context().MapWide(source);
        if (!target)
            return HostTexts::Format(
                Texts().LoadText("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kIdCopyFailReason),
                {AnsiFromUtf16(source), Errors().GetSystemErrorText(win32::kFilenameExceedRange)});
        const auto info = LocalInfo(source);
        Planned entry;
        entry.m_file = {NextId(), source, *target};
        entry.m_size = info ? info->size : item.m_size;
        entry.m_lastWrite = info ? info->lastWrite : 0;
        total += entry.m_size;
        large = large || entry.m_size >= kLargeFileSize;
        checks.push_back({entry.m_file.m_singleId, *target});
        planned.push_back(std::move(entry));
    }
    if (planned.empty())
        return {};
    client.ReplyEvent().Reset();
    if (!client.UploadCheck(checkId, total, large, checks))
        return OffLineText();
    const WaitOutcome check = PolledWait(0, WaitKind::Other, true);
    if (check.m_status != 0)
        return UploadCheckText(check);
    const auto existingIds = client.ExistingTargets();
    const std::set<std::uint32_t> existing(existingIds.begin(), existingIds.end());
    std::vector<UploadGroupFile> files;
    std::uint64_t filesBytes = 0;
    std::map<std::u16string, ListingAnswer> listings;
    for (const Planned& entry : planned) {
        if (IsAborted())
            return UserAbortText();
        if (existing.count(entry.m_file.m_singleId) != 0) {
            std::string error;
            const ReplaceDecision decision = ConfirmRemoteTarget(
                entry.m_file.m_targetPath, entry.m_size, entry.m_lastWrite, listings, error);
            if (decision == ReplaceDecision::Stop)
                return error;
            if (decision == ReplaceDecision::Skip)
                continue;
        }
        files.push_back(entry.m_file);
        filesBytes += entry.m_size;
    }
    if (files.empty())
        return {};
    ProgressText("IDS_VARDO_COPY_PROCESS_MSG", kIdCopyProcess,
                 AnsiFromUtf16(WideLeafName(files.front().m_localPath)));
    client.ReplyEvent().Reset();
    if (!client.UploadFiles(multiId, files)) {
        client.CancelUploads(multiId);
        return LinkUp() ? Errors().GetErrorText(1) : OffLineText();
    }
    std::string error = ResultText(PolledWait(multiId, WaitKind::GroupUpload, true), multiId,
                                   WaitKind::GroupUpload);
    if (!error.empty())
        return error;
    Shared().m_copied.AddFiles(files.size(), filesBytes);
    if (!move)
        return error;
    // The sources go only once the other PC has every file.
    for (const UploadGroupFile& file : files) {
        error = DeleteLocalSource(file.m_localPath);
        if (!error.empty())
            return error;
    }
    return {};
}

// ---------------------------------------------------------------- trees

std::string CRemoteHost::CopyChildTree(const std::string& folder, const std::u16string& wideFolder,
                                       bool move, bool job) {
    if (Direction() == TransferDirection::Download)
        return CopyChildTree_Download(folder, wideFolder, move, job);
    if (!LinkUp())
        return OffLineText();
    const std::u16string root = WithTrailingSeparator(WideOf(folder, wideFolder));
    if (move)
        return UploadTree(root, move, job, nullptr);
    std::vector<TransferItem> batch;
    const std::string error = UploadTree(root, move, job, &batch);
    return error.empty() ? UploadBatch(batch) : error;
}

std::string CRemoteHost::UploadBatch(std::vector<TransferItem>& batch) {
    if (batch.empty())
        return {};
    std::string error = CopyMultiFile_Upload({}, batch, false);
    batch.clear();
    return error;
}

std::string CRemoteHost::UploadTree(const std::u16string& folder, bool move, bool job,
                                    std::vector<TransferItem>* batch) {
    if (IsAborted())
        return UserAbortText();
    const auto target = Context().MapWide(folder);
    if (!target)
        return HostTexts::Format(
            Texts().LoadText("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kIdCopyFailReason),
            {AnsiFromUtf16(folder), Errors().GetSystemErrorText(win32::kFilenameExceedRange)});
    // The folder is read before its copy is made: one that cannot be read leaves nothing
    // behind on the other PC.
    std::vector<TransferItem> files;
    std::vector<std::u16string> folders;
    if (auto entries = m_thisPc.List(folder)) {
        for (const TransferFileStore::FolderEntry& entry : *entries) {
            const platform::FileInfo& info = entry.m_info;
            const std::u16string path = folder + entry.m_name;
            if (!TreeCopyTakes(Files(), GetTrace(), Shared().m_copied, path, info.attributes))
                continue;
            if (info.attributes & platform::attr::kDirectory) {
                folders.push_back(path + u"\\");
                continue;
            }
            files.push_back(TreeFile(path, info.size, info.creation, info.lastAccess,
                                     info.lastWrite, info.attributes));
        }
    } else if (const std::uint32_t code = platform::LastError();
               code != win32::kFileNotFound && code != win32::kNoMoreFiles) {
        return HostTexts::Format(
            Texts().LoadText("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kIdCopyFailReason),
            {AnsiFromUtf16(folder), Errors().GetSystemErrorText(code)});
    }
    const std::u16string targetFolder = WithoutTrailingSeparator(*target);
    ProgressText("IDS_VARDO_CRTDIR_PROCESS_MSG", kIdCreateFolderProcess,
                 AnsiFromUtf16(WideLeafName(WithoutTrailingSeparator(folder))));
    WaitOutcome made;
    m_link.m_client.ReplyEvent().Reset();
    if (LinkUp() && m_link.m_client.MakeFolder(targetFolder, NextId()))
        made = ShortWait();
    else
        made.m_status = CCKernel::kStatusLinkLost;
    const bool exists = made.m_status == 1 && made.m_localError == 0 &&
                        m_link.m_client.LastError().m_error == win32::kAlreadyExists;
    if (made.m_status != 0 && !exists) {
        const bool linkGone = IsLinkGoneStatus(made.m_status) || !LinkUp();
        Shared().SetErrorDesc(Utf16FromAnsi(ReasonOf(made)));
        BuildErrorMessageUnicodeString("IDS_VARDO_MSG_ERR_MKDIR_FAIL_REASON", kIdMakeFolderFail,
                                       AnsiFromUtf16(targetFolder));
        const std::string message = AnsiFromUtf16(Shared().ErrorDesc());
        Interaction().ProgressHide();
        if (!job)
            Interaction().MessageBox(message, "", message_box::kIconStop);
        if (linkGone) {
            Interaction().ProgressEnd();
            return OffLineText();
        }
        Interaction().ProgressShow();
        return message;
    }
    Shared().m_copied.AddFolder();

    if (batch) {
        std::move(files.begin(), files.end(), std::back_inserter(*batch));
        if (batch->size() >= kTreeBatchFiles) {
            const std::string error = UploadBatch(*batch);
            if (!error.empty())
                return error;
        }
    } else if (!files.empty()) {
        const std::string error = CopyMultiFile_Upload({}, files, move);
        if (!error.empty())
            return error;
    }
    for (const std::u16string& child : folders) {
        std::string error = UploadTree(child, move, job, batch);
        // A moved folder goes once its files went; one with a file the person kept, or a
        // link that was skipped, stays.
        if (error.empty() && move) {
            const std::u16string named = WithoutTrailingSeparator(child);
            error = EmptiedFolderResult(named, m_thisPc.RemoveFolder(named));
        }
        if (!error.empty())
            return error;
    }
    return {};
}

std::string CRemoteHost::CopyChildTree_Download(const std::string& folder,
                                                const std::u16string& wideFolder, bool move,
                                                bool job) {
    if (!LinkUp())
        return OffLineText();
    const std::u16string source = WithTrailingSeparator(WideOf(folder, wideFolder));
    bool kept = false;
    if (!move) {
        std::vector<TransferItem> batch;
        const std::string error = DownloadTree(source, job, move, kept, &batch);
        return error.empty() ? DownloadBatch(batch, job) : error;
    }
    const std::string error = DownloadTree(source, job, move, kept, nullptr);
    if (!error.empty() || kept)
        return error;
    // A move: the other PC's folder goes (into its trash) once everything is here.
    bool folderMayGo = true;
    return DeleteChildTree(AnsiFromUtf16(source), source, folderMayGo);
}

std::string CRemoteHost::DownloadBatch(std::vector<TransferItem>& batch, bool job) {
    if (batch.empty())
        return {};
    std::string error = CopyMultiFile_Download({}, batch, job);
    batch.clear();
    return error;
}

std::string CRemoteHost::DownloadTree(const std::u16string& folder, bool job, bool move, bool& kept,
                                      std::vector<TransferItem>* batch) {
    kept = false;
    if (IsAborted())
        return UserAbortText();
    const CopyContext& context = job ? JobContext() : Context();
    const auto target = context.MapWide(folder);
    if (!target)
        return HostTexts::Format(
            Texts().LoadText("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kIdCopyFailReason),
            {AnsiFromUtf16(folder), Errors().GetSystemErrorText(win32::kFilenameExceedRange)});
    const std::u16string targetFolder = WithoutTrailingSeparator(*target);
    ProgressText("IDS_VARDO_CRTDIR_PROCESS_MSG", kIdCreateFolderProcess,
                 AnsiFromUtf16(WideLeafName(targetFolder)));
    if (!m_thisPc.MakeFolder(targetFolder)) {
        const std::uint32_t code = platform::LastError();
        if (code != win32::kAlreadyExists ||
            m_thisPc.GetAttributes(targetFolder) == platform::kInvalidFileAttributes) {
            Shared().SetErrorDesc(Utf16FromAnsi(Errors().GetSystemErrorText(code)));
            BuildErrorMessageUnicodeString("IDS_VARDO_MSG_ERR_MKDIR_FAIL", kIdMakeFolderFail,
                                           AnsiFromUtf16(WideLeafName(targetFolder)));
            return AnsiFromUtf16(Shared().ErrorDesc());
        }
    }
    Shared().m_copied.AddFolder();
    std::string error;
    bool linkLost = false;
    const auto listing = ListRemote(folder, !job, error, linkLost);
    if (!listing)
        return linkLost ? OffLineText() : error;

    std::vector<TransferItem> files;
    std::vector<std::u16string> folders;
    bool large = false;
    for (const DirectoryRecord& record : listing->m_records) {
        const std::u16string path = folder + record.m_name;
        if (!TreeCopyTakesRemote(GetTrace(), path, record.m_attributes))
            continue;
        if (record.m_attributes & platform::attr::kDirectory) {
            folders.push_back(path + u"\\");
            continue;
        }
        large = large || record.m_size >= kLargeFileSize;
        files.push_back(TreeFile(path, record.m_size, record.m_creationTime,
                                 record.m_lastAccessTime, record.m_lastWriteTime,
                                 record.m_attributes));
    }
    if (large && Files().CanHoldLargeFiles(targetFolder) == false)
        return std::string(host_text::kLargeFileNeedsNtfs);
    if (batch) {
        std::move(files.begin(), files.end(), std::back_inserter(*batch));
        files.clear();
        if (batch->size() >= kTreeBatchFiles) {
            error = DownloadBatch(*batch, job);
            if (!error.empty())
                return error;
        }
    } else if (!files.empty()) {
        error = CopyMultiFile_Download({}, files, job);
        if (!error.empty())
            return error;
    }
    std::vector<std::u16string> wholeFolders; // arrived with everything in them
    for (const std::u16string& child : folders) {
        bool childKept = false;
        error = DownloadTree(child, job, move, childKept, batch);
        if (!error.empty())
            return error;
        if (childKept)
            kept = true;
        else
            wholeFolders.push_back(child);
    }
    for (const TransferItem& file : files)
        kept = kept || file.m_kept;
    if (!move || !kept)
        return {};
    // This folder stays on the other PC with what was kept; only what arrived goes.
    bool folderMayGo = true;
    for (const TransferItem& file : files) {
        if (file.m_kept)
            continue;
        error = DeleteOneFile(file.m_path, file.m_widePath, folderMayGo);
        if (!error.empty())
            return error;
    }
    for (const std::u16string& child : wholeFolders) {
        error = DeleteChildTree(AnsiFromUtf16(child), child, folderMayGo);
        if (!error.empty())
            return error;
    }
    return {};
}

} // namespace pontix
