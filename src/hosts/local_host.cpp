#include "hosts/local_host.h"

#include "app/registry_access.h"
#include "app/trace.h"
#include "hosts/file_functions.h"
#include "hosts/listing_order.h"
#include "hosts/network_access.h"
#include "hosts/path_functions.h"
#include "hosts/size_texts.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "platform/tick_count.h"
#include "platform/win32_error.h"
#include "protocol/staged_file.h"
#include "xml/xml_element.h"
#include "xml/xml_error.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <span>
#include <vector>

namespace pontix {

namespace {

namespace attr = platform::attr;
namespace win32 = platform::win32;

constexpr uint32_t kDeleteReadOnlyId = 61468;
constexpr uint32_t kDeleteSystemId = 61469;
constexpr uint32_t kConfirmDeleteCaptionId = 61470;
constexpr uint32_t kDeleteFailReasonId = 61471;
constexpr uint32_t kReplaceReadOnlyId = 61472;
constexpr uint32_t kReplaceSystemId = 61474;
constexpr uint32_t kCopyFailReasonId = 61475;
constexpr uint32_t kCopyProgressId = 61476;
constexpr uint32_t kDeleteProgressId = 61491;
constexpr uint32_t kRenameFailId = 61493;
constexpr uint32_t kMkdirFailId = 61495;
constexpr uint32_t kDirectoryExistedId = 61496;
constexpr uint32_t kReplaceExistingId = 61499;
constexpr const char* kLargeFileText = "Large File(>4GB) is only supported in NTFS";
constexpr size_t kMaxMappingListChars = 511;

// The system folders that a drive letter may reach; "/lib" stands for every "/lib*".
constexpr std::array<std::string_view, 8> kSystemFolders = {"/bin",  "/boot", "/etc", "/proc",
                                                            "/sbin", "/sys",  "/usr", "/var"};

bool IsNetworkPath(std::string_view path) {
    return (!path.empty() && path[0] == '\\') || (path.size() > 1 && path[1] == '\\');
}

bool IsFloppyRoot(std::u16string_view folder) {
    return folder.size() == 3 &&
           (folder[0] == u'A' || folder[0] == u'B' || folder[0] == u'a' || folder[0] == u'b') &&
           folder[1] == u':' && folder[2] == u'\\';
}

bool IsSystemFolder(std::string_view native) {
    while (native.size() > 1 && native.back() == '/')
        native.remove_suffix(1);
    if (native == "/")
        return true;
    for (std::string_view folder : kSystemFolders) {
        if (native == folder)
            return true;
    }
    return native.substr(0, 4) == "/lib" && native.find('/', 1) == std::string_view::npos;
}

// Finds the first element of that name, depth first, without regard to case.
CXML* FindElement(CXML& element, std::string_view name) {
    if (UpperAscii(element.Name()) == UpperAscii(name))
        return &element;
    for (const auto& child : element.Children()) {
        if (CXML* found = FindElement(*child, name))
            return found;
    }
    return nullptr;
}

} // namespace

CLocalHost::CLocalHost(const HostServices& services, RegistryAccess& registry,
                       NetworkAccess& network)
    : CBaseHost(services), m_registry(registry), m_network(network),
      m_stagingFiles(services.m_files), m_shareStore(m_stagingFiles, network.Client()),
      m_places(services.m_files, m_shareStore), m_stagingSweeper(m_shareStore) {}

std::u16string CLocalHost::WidePathOf(const std::string& path, const std::u16string& widePath) {
    return widePath.empty() ? platform::Utf16FromAnsi(path) : widePath;
}

void CLocalHost::ShowError(const std::string& text) {
    UserInteraction& ui = Interaction();
    const bool progress = ui.ProgressRunning();
    if (progress)
        ui.ProgressHide();
    ui.MessageBox(text, "", message_box::kOk | message_box::kIconStop);
    if (progress)
        ui.ProgressShow();
}

void CLocalHost::ShowProgressItem(const std::string& key, uint32_t id, const std::string& name) {
    if (Interaction().ProgressRunning())
        Interaction().ProgressItem(HostTexts::Format(ErrorTexts().Load(key, id), {name}));
}

std::string CLocalHost::DeleteFailText(std::string_view path, std::string_view reason) const {
    return HostTexts::Format(
        ErrorTexts().Load("IDS_VARDO_MSG_ERR_DELETE_FAIL_REASON", kDeleteFailReasonId),
        {path, reason});
}

// ---------------------------------------------------------------------------------------------
// Creating and renaming

std::string CLocalHost::MakeDirectory(const std::string& path, const std::u16string&) {
    std::string folder = WithTrailingSeparator(path);
    std::string result;
    const uint32_t found = m_places.GetAttributes(platform::Utf16FromAnsi(folder));
    if (found != platform::kInvalidFileAttributes && (found & attr::kDirectory)) {
        result = ErrorTexts().Load("", kDirectoryExistedId);
    } else {
        // Doubled separators collapse; a share's leading pair stays.
        const size_t from = IsUncPath(folder) ? 2 : 0;
        for (size_t at = folder.find("\\\\", from); at != std::string::npos;
             at = folder.find("\\\\", from))
            folder.erase(at, 1);
        if (!m_places.MakeFolder(platform::Utf16FromAnsi(folder)))
            result = ErrorTexts().GetSystemErrorText(platform::LastError());
    }
    if (!result.empty()) {
        ShowError(HostTexts::Format(ErrorTexts().Load("IDS_VARDO_MSG_ERR_MKDIR_FAIL", kMkdirFailId),
                                    {LeafName(folder), result}));
    }
    return result;
}

std::string CLocalHost::Rename(const std::string& oldPath, const std::string& newPath) {
    if (IsUncPath(oldPath) || IsUncPath(newPath) ? RenameInShare(oldPath, newPath)
                                                 : Files().Move(oldPath, newPath))
        return {};
    const std::string result = ErrorTexts().GetSystemErrorText(platform::LastError());
    ShowError(HostTexts::Format(ErrorTexts().Load("IDS_VARDO_MSG_ERR_RENAME_FAIL", kRenameFailId),
                                {LeafName(oldPath), LeafName(newPath), result}));
    return result;
}

bool CLocalHost::RenameInShare(const std::string& oldPath, const std::string& newPath) {
    const std::u16string from = platform::Utf16FromAnsi(oldPath);
    const std::u16string to = platform::Utf16FromAnsi(newPath);
    // A rename never takes the place of another item, as on a drive.
    if (m_places.GetAttributes(to) != platform::kInvalidFileAttributes) {
        platform::SetLastError(win32::kAlreadyExists);
        return false;
    }
    uint32_t code = 0;
    if (m_shareStore.Replace(from, to, code))
        return true;
    platform::SetLastError(code);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Listings

std::vector<CDriveItem> CLocalHost::GetDriveList() {
    Trace& trace = GetTrace();
    PX_TRACE(trace, TraceChannel::General, "CLocalHost::GetDriveList start.\r\n");
    const uint32_t start = platform::TickCount();
    const platform::DriveTable& drives = Files().Paths().Drives();

    std::vector<CDriveItem> list;
    const uint32_t mask = drives.LogicalDrives();
    for (int index = 0; index < 26; ++index) {
        if (!(mask & (1u << index)))
            continue;
        const char letter = static_cast<char>('A' + index);
        const std::string root = platform::DriveRoot(letter);
        if (CheckIfThisIsRemoteShareMountDrive(root))
            continue;
        const auto type = drives.TypeOf(letter);
        if (type == platform::DriveType::Unknown || type == platform::DriveType::NoRootDir)
            continue;

        CDriveItem item;
        item.m_driveType = static_cast<uint32_t>(type);
        item.m_name = root.substr(0, 2);
        item.m_wideName = platform::Utf16FromAnsi(item.m_name);
        if (letter == 'A' || letter == 'B') {
            list.push_back(std::move(item));
            continue;
        }
        if (Files().GetAttributes(root) == platform::kInvalidFileAttributes) {
            const uint32_t error = platform::LastError();
            PX_TRACE(trace, TraceChannel::General, "PX::GetFileAttributes[%s] Err[%d]\r\n",
                     root.c_str(), static_cast<int>(error));
            if (error != win32::kFileNotFound)
                list.push_back(std::move(item));
            continue;
        }
        if (auto space = Files().GetFreeSpace(root)) {
            const double cluster =
                static_cast<double>(space->sectorsPerCluster) * space->bytesPerSector;
            item.m_freeSize =
                FormatSizeUnits(cluster * static_cast<double>(space->freeClusters), 3);
            item.m_totalSize =
                FormatSizeUnits(cluster * static_cast<double>(space->totalClusters), 3);
            list.push_back(std::move(item));
            continue;
        }
        const uint32_t error = platform::LastError();
        PX_TRACE(trace, TraceChannel::General, "PX::GetDiskFreeSpace[%s] Err[%d]\r\n", root.c_str(),
                 static_cast<int>(error));
        if (error != win32::kFileNotFound)
            list.push_back(std::move(item));
    }
    PX_TRACE(trace, TraceChannel::General, "CLocalHost::GetDriveList end [%d ticks].\r\n",
             static_cast<int>(platform::TicksBetween(start, platform::TickCount())));
    return list;
}

FileList CLocalHost::ListFolder(const std::u16string& folder, bool wide, bool showErrors) {
    const std::u16string pattern = WithTrailingSeparator(folder) + u"*.*";
    auto find = Files().FindFirst(pattern);
    FileList result;
    if (!find) {
        const uint32_t error = platform::LastError();
        const uint32_t found = Files().GetAttributes(folder);
        const bool systemFolder =
            found != platform::kInvalidFileAttributes && (found & attr::kSystem);
        if (systemFolder || error == win32::kFileNotFound ||
            (wide && error == win32::kAccessDenied)) {
            return result;
        }
        result.m_outcome = IsFloppyRoot(WithTrailingSeparator(folder)) ? ListOutcome::NothingToShow
                                                                       : ListOutcome::Failed;
        if (!wide && showErrors) {
            const std::string text = HostTexts::Format(
                " %s : %s", {platform::AnsiFromUtf16(WithTrailingSeparator(folder)),
                             ErrorTexts().GetSystemErrorText(error)});
            Interaction().MessageBox(text, "Error",
                                     message_box::kOk | message_box::kIconExclamation);
        }
        return result;
    }
    platform::FindData entry;
    while (find->Next(entry))
        result.m_items.push_back(MakeFileItem(entry.name, entry.WideName(), entry.info, wide));
    SortListing(result.m_items);
    return result;
}

std::vector<CNetItem> CLocalHost::GetServerList() {
    return m_network.GetServerList();
}

std::vector<CNetItem> CLocalHost::GetShareList(const std::string& comment,
                                               const std::string& name) {
    return m_network.GetShareList(comment, name);
}

NetList CLocalHost::GetShareFolders(const std::string& sharePath, int& status) {
    return m_network.GetShareFolders(sharePath, status);
}

FileList CLocalHost::GetFileList(const std::string& folder, const std::u16string& wideFolder,
                                 bool showErrors) {
    if (IsUncPath(folder))
        return m_network.ListFolder(folder, showErrors);
    if (!wideFolder.empty() && !IsNetworkPath(folder)) {
        FileList list = ListFolder(wideFolder, true, showErrors);
        if (list.m_outcome == ListOutcome::Listed)
            return list;
    }
    return ListFolder(platform::Utf16FromAnsi(folder), false, showErrors);
}

// ---------------------------------------------------------------------------------------------
// Copies

std::string CLocalHost::CreateMappedFolder(const std::u16string& folder) {
    auto target = Context().MapWide(WithTrailingSeparator(folder));
    if (!target)
        return ErrorTexts().GetSystemErrorText(win32::kFilenameExceedRange);
    if (m_places.GetAttributes(*target) == platform::kInvalidFileAttributes &&
        !m_places.MakeFolder(*target))
        return ErrorTexts().GetSystemErrorText(platform::LastError());
    Shared().m_copied.AddFolder();
    return {};
}

std::string CLocalHost::CopyChildTree(const std::string& folder, const std::u16string& wideFolder,
                                      bool move, bool) {
    const std::u16string source = WithTrailingSeparator(WidePathOf(folder, wideFolder));
    std::string error;
    try {
        error = CreateMappedFolder(source);
    } catch (const std::exception& failure) {
        error = HostTexts::ExceptionText(
            HostTexts::Format("Create directory \"%s\"", {platform::AnsiFromUtf16(source)}),
            failure.what());
    }
    if (!error.empty())
        return error;

    // An empty folder has nothing to copy; an unreadable one must not pass as copied.
    const auto entries = m_places.List(source);
    if (!entries)
        return ErrorTexts().GetSystemErrorText(platform::LastError());
    for (size_t i = 0; error.empty() && i < entries->size(); ++i) {
        if (IsAborted())
            return ErrorTexts().UserAbortText();
        const platform::FileInfo& info = (*entries)[i].m_info;
        const std::u16string path = source + (*entries)[i].m_name;
        const std::string ansiPath = platform::AnsiFromUtf16(path);
        if (!TreeCopyTakes(Files(), GetTrace(), Shared().m_copied, path, info.attributes))
            continue;
        const bool isFolder =
            (info.attributes & attr::kDirectory) && !(info.attributes & attr::kReparsePoint);
        if (isFolder) {
            error = CopyChildTree(ansiPath + "\\", path + u"\\", move, false);
            // The emptied source folder goes; one that kept a skipped file stays.
            if (error.empty() && move)
                m_places.RemoveFolder(path);
        } else {
            error = CopyOneFile(ansiPath, path, move);
        }
    }
    return error;
}

std::string CLocalHost::SizeTextForConfirm(const std::u16string& path) const {
    auto info = m_places.Info(path);
    return info ? FormatSizeUnits(static_cast<double>(info->size), 1) : std::string();
}

std::string CLocalHost::TimeTextForConfirm(const std::u16string& path) const {
    auto info = m_places.Info(path);
    return info ? LocalTimeText(info->lastWrite) : std::string();
}

std::optional<ConfirmAnswer> CLocalHost::Confirm(bool replace, ConfirmKind kind,
                                                 const std::string& text,
                                                 const std::string& caption,
                                                 const std::string& path) {
    if (Shared().m_yesToAll)
        return std::nullopt;
    UserInteraction& ui = Interaction();
    const bool progress = ui.ProgressRunning();
    if (progress)
        ui.ProgressHide();
    const ConfirmQuestion question{kind, text, caption, path};
    const ConfirmAnswer answer = replace ? ui.ConfirmReplace(question) : ui.ConfirmDelete(question);
    if (progress)
        ui.ProgressShow();
    switch (answer) {
    case ConfirmAnswer::YesToAll:
        Shared().m_yesToAll = true;
        return std::nullopt;
    case ConfirmAnswer::Yes:
        return std::nullopt;
    default:
        return answer;
    }
}

std::string CLocalHost::CopyOneFile(const std::string& file, const std::u16string& wideFile,
                                    bool move) {
    const std::u16string source = WidePathOf(file, wideFile);
    auto mapped = Context().MapWide(source);
    if (!mapped) {
        const std::string error = ErrorTexts().GetSystemErrorText(win32::kFilenameExceedRange);
        ShowError(HostTexts::Format(
            ErrorTexts().Load("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kCopyFailReasonId),
            {platform::AnsiFromUtf16(source), error}));
        return error;
    }
    const std::u16string target = *mapped;
    const std::string targetText = platform::AnsiFromUtf16(target);
    const std::string targetLeaf = LeafName(targetText);

    const uint32_t found = m_places.GetAttributes(target);
    if (found != platform::kInvalidFileAttributes && found != 0) {
        ConfirmKind kind = ConfirmKind::ReplaceExisting;
        std::string text;
        if (found & attr::kSystem) {
            kind = ConfirmKind::ReplaceSystem;
            text = targetLeaf + " " +
                   ErrorTexts().Load("IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_SYSTEM_FILE",
                                     kReplaceSystemId);
        } else if (found & attr::kReadOnly) {
            kind = ConfirmKind::ReplaceReadOnly;
            text = targetLeaf + " " +
                   ErrorTexts().Load("IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_READLONLY_FILE",
                                     kReplaceReadOnlyId);
        } else {
            text = HostTexts::Format(
                ErrorTexts().Load("IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_EXIST_FILE",
                                  kReplaceExistingId),
                {targetLeaf, SizeTextForConfirm(target), TimeTextForConfirm(target),
                 SizeTextForConfirm(source), TimeTextForConfirm(source)});
        }
        if (auto refused = Confirm(true, kind, text, "", targetText)) {
            if (*refused == ConfirmAnswer::Abort)
                return ErrorTexts().UserAbortText();
            return {}; // No: this file is skipped
        }
        // The target keeps its attributes until the complete copy replaces it.
    }

    ShowProgressItem("IDS_VARDO_COPY_PROCESS_MSG", kCopyProgressId,
                     platform::AnsiFromUtf16(WideLeafName(source)));
    std::string error;
    try {
        error = CopyFileData(source, target);
    } catch (const std::exception& failure) {
        error = HostTexts::ExceptionText(HostTexts::Format("Copy file \"%s\"", {targetText}),
                                         failure.what());
    }
    if (error.empty()) {
        const auto copied = m_places.Info(target);
        Shared().m_copied.AddFile(copied ? copied->size : 0);
    }
    if (error.empty() && move)
        error = DeleteFileClearingReadOnly(m_places, ErrorTexts(), source);
    if (!error.empty()) {
        ShowError(HostTexts::Format(
            ErrorTexts().Load("IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", kCopyFailReasonId),
            {targetText, error}));
    }
    return error;
}

std::string CLocalHost::CopyFileData(const std::u16string& source, const std::u16string& target) {
    // Through the store, so a share's folder is copied from and into like a drive's.
    TransferFileStore& store = m_places.Store();
    const HostTexts& texts = ErrorTexts();
    uint32_t code = 0;
    auto info = store.Info(source, code);
    if (!info)
        return texts.FormatErrMsg(code, true);

    const bool large = info->size > kLargeFileBytes;
    const TargetVolumeCheck volume =
        CheckTargetVolume(Files(), GetTrace(), platform::AnsiFromUtf16(target), info->size, large);
    if (!volume.m_hasSpace)
        return texts.GetSystemErrorText(win32::kDiskFull);
    if (!volume.m_fileSystemOk)
        return kLargeFileText;
    if (volume.m_readOnly)
        return texts.GetSystemErrorText(win32::kWriteProtect);

    // A staging name of its own that nobody can foresee, made exclusively and never through
    // a link: another copy to the same target keeps its file, and nothing laid in the way
    // is written through.
    m_stagingSweeper.SweepFolder(ParentOfPath(target));
    std::optional<std::u16string> staging;
    std::unique_ptr<TransferWriteFile> out;
    for (int attempt = 0; attempt < 8 && !out; ++attempt) {
        staging = StagingPathFor(target, NewStagingToken());
        if (!staging)
            return texts.GetSystemErrorText(win32::kInvalidName);
        out = store.OpenForWriting(*staging, TransferFileStore::WriteMode::Create, code);
        if (!out && code != win32::kFileExists)
            break;
    }
    if (!out)
        return texts.FormatErrMsg(code, true);

    std::string error;
    const uint64_t blocks = (info->size + kCopyBlockBytes - 1) / kCopyBlockBytes;
    std::vector<uint8_t> buffer(kCopyBlockBytes);
    uint64_t written = 0;
    for (uint64_t block = 0; block < blocks; ++block) {
        size_t done = 0;
        platform::FileStamp stamp;
        const size_t want = static_cast<size_t>(
            std::min<uint64_t>(kCopyBlockBytes, info->size - block * kCopyBlockBytes));
        if (!store.ReadAt(source, block * kCopyBlockBytes, std::span(buffer.data(), want), done,
                          stamp, code) ||
            !out->Write(ByteView(buffer.data(), done), code)) {
            error = texts.FormatErrMsg(code, true);
            break;
        }
        if (done < want) {
            // The source shrank while it was copied: what was read is not the file.
            error = texts.FormatErrMsg(win32::kHandleEof, true);
            break;
        }
        if (stamp.size != info->size || stamp.lastWrite != info->lastWrite) {
            // Written to while it was copied: the blocks match neither its old content nor
            // its new one.
            error = texts.FormatErrMsg(win32::kFileChanged, true);
            break;
        }
        ++written;
        if (Interaction().ProgressRunning())
            Interaction().ProgressStep(block + 1, blocks);
        if (IsAborted()) {
            error = texts.UserAbortText();
            break;
        }
    }
    const bool complete = error.empty() && written == blocks;
    if (!out->Close(code) && complete)
        error = texts.FormatErrMsg(code, true);
    out.reset();
    if (error.empty() &&
        (!store.SetTimes(*staging, &info->creation, &info->lastAccess, &info->lastWrite, code) ||
         !store.Replace(*staging, target, code)))
        error = texts.FormatErrMsg(code, true);
    if (error.empty())
        store.SetAttributes(target, info->attributes, code);
    else
        store.Delete(*staging, code);
    return error;
}

std::string CLocalHost::RemoveEmptiedFolder(const std::u16string& folder) {
    return EmptiedFolderResult(folder, m_places.RemoveFolder(folder));
}

// ---------------------------------------------------------------------------------------------
// Deletes

bool CLocalHost::IsProtectedPath(std::u16string_view path) const {
    std::u16string windowsPath(path);
    while (windowsPath.size() > 1 && windowsPath.back() == u'\\')
        windowsPath.pop_back();
    if (windowsPath.size() == 2 && windowsPath[1] == u':')
        return true;
    if (!m_documentsFolder.empty() &&
        platform::AnsiFromUtf16(windowsPath) == WithoutTrailingSeparator(m_documentsFolder)) {
        return true;
    }
    auto native = Files().ToNative(windowsPath, platform::LeafLink::Keep);
    if (!native)
        return false;
    return IsSystemFolder(*native) || Files().Paths().IsDriveFolder(*native);
}

std::string CLocalHost::RemoveProtectedItem(const std::u16string& path, uint32_t attributes) {
    std::string error;
    if (IsProtectedPath(path)) {
        error = ErrorTexts().FormatErrMsg(win32::kCurrentDirectory, true);
    } else {
        // A link is removed itself, never what it points at.
        const bool folder = (attributes & attr::kDirectory) && !(attributes & attr::kReparsePoint);
        const bool done = folder ? m_places.RemoveFolder(path) : m_places.DeleteFile(path);
        if (!done)
            error = ErrorTexts().FormatErrMsg(platform::LastError(), true);
    }
    if (!error.empty())
        ShowError(DeleteFailText(platform::AnsiFromUtf16(path), error));
    return error;
}

std::string CLocalHost::DeleteOneFile(const std::string& file, const std::u16string& wideFile,
                                      bool& folderMayGo) {
    const std::u16string path = WidePathOf(file, wideFile);
    const std::string pathText = platform::AnsiFromUtf16(path);
    const std::string leaf = LeafName(pathText);
    ShowProgressItem("IDS_VARDO_DELDIR_PROCESS_MSG", kDeleteProgressId, leaf);

    uint32_t found = m_places.GetAttributes(path);
    if (found != platform::kInvalidFileAttributes) {
        struct Check {
            uint32_t bit;
            ConfirmKind kind;
            uint32_t textId;
            uint32_t clear;
        };
        const Check checks[] = {
            {attr::kSystem, ConfirmKind::DeleteSystem, kDeleteSystemId,
             attr::kSystem | attr::kReadOnly},
            {attr::kReadOnly, ConfirmKind::DeleteReadOnly, kDeleteReadOnlyId, attr::kReadOnly},
        };
        for (const Check& check : checks) {
            if (!(found & check.bit))
                continue;
            const std::string text = leaf + " " + ErrorTexts().Load("", check.textId);
            const std::string caption = ErrorTexts().Load("", kConfirmDeleteCaptionId);
            if (auto refused = Confirm(false, check.kind, text, caption, pathText)) {
                Shared().m_allRemoved = false;
                if (*refused == ConfirmAnswer::Abort)
                    return DeleteFailText(pathText, ErrorTexts().UserAbortText());
                folderMayGo = false;
                return {};
            }
            const uint32_t cleared = found & ~check.clear;
            if (!m_places.SetAttributes(path, cleared))
                return DeleteFailText(pathText,
                                      ErrorTexts().GetSystemErrorText(platform::LastError()));
            found = cleared;
        }
    } else {
        found = platform::kInvalidFileAttributes & ~attr::kReparsePoint;
    }
    try {
        return RemoveProtectedItem(path, found);
    } catch (const std::exception& failure) {
        return HostTexts::ExceptionText(HostTexts::Format("Delete file \"%s\"", {pathText}),
                                        failure.what());
    }
}

std::string CLocalHost::DeleteChildTree(const std::string& folder, const std::u16string& wideFolder,
                                        bool& folderMayGo) {
    // A link to a folder goes itself; what it points at stays.
    const std::u16string named = WithoutTrailingSeparator(WidePathOf(folder, wideFolder));
    const uint32_t attributes = m_places.GetAttributes(named);
    if (attributes != platform::kInvalidFileAttributes && (attributes & attr::kReparsePoint))
        return DeleteOneFile(platform::AnsiFromUtf16(named), named, folderMayGo);
    const std::u16string source = WithTrailingSeparator(named);
    auto entries = m_places.List(source);
    if (!entries && platform::LastError() != win32::kFileNotFound) {
        return DeleteFailText(platform::AnsiFromUtf16(source),
                              ErrorTexts().FormatErrMsg(platform::LastError(), true));
    }
    std::string error;
    for (size_t i = 0; entries && error.empty() && i < entries->size(); ++i) {
        if (IsAborted())
            return ErrorTexts().UserAbortText();
        const TransferFileStore::FolderEntry& entry = (*entries)[i];
        const std::u16string path = source + entry.m_name;
        const bool isFolder = (entry.m_info.attributes & attr::kDirectory) &&
                              !(entry.m_info.attributes & attr::kReparsePoint);
        if (isFolder)
            error = DeleteChildTree(platform::AnsiFromUtf16(path), path, folderMayGo);
        else
            error = DeleteOneFile(platform::AnsiFromUtf16(path), path, folderMayGo);
    }
    if (error.empty() && folderMayGo) {
        const std::u16string self = source.substr(0, source.size() - 1);
        error = DeleteOneFile(platform::AnsiFromUtf16(self), self, folderMayGo);
    }
    return error;
}

// ---------------------------------------------------------------------------------------------
// Drives mapped to the other computer

bool CLocalHost::CheckIfThisIsRemoteShareMountDrive(std::string_view drive) {
    bool yes = false;
    std::string value =
        m_registry.ReadText(RegistryHive::LocalMachine, "Software\\Brelloc", "NetMappingList")
            .value_or("");
    if (value.size() > kMaxMappingListChars)
        value.resize(kMaxMappingListChars);
    const std::string wanted = UpperAscii(drive);
    if (!value.empty() && wanted.size() > 1) {
        // A value that does not read as a whole document maps no drive.
        CXML document;
        XmlClearLastError();
        const bool read = document.ParseDocument(value) && XmlLastSucceeded();
        CXML* list = read ? FindElement(document, "DriveMapList") : nullptr;
        for (size_t i = 0; list && !yes && i < list->Children().size(); ++i) {
            CXML* local = list->Children()[i]->FindChild("LocalMapDrive", 1);
            const std::string text = local ? UpperAscii(local->Text()) : std::string();
            yes = text.size() > 1 && text[0] == wanted[0];
        }
    }
    PX_TRACE(GetTrace(), TraceChannel::General,
             "PX::CheckIfThisIsRemoteShareMountDrive(): strDrive: %s, bYes: %d",
             std::string(drive).c_str(), yes ? 1 : 0);
    return yes;
}

} // namespace pontix
