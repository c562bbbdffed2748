#include "hosts/copy_tree.h"

#include "app/language_texts.h"
#include "app/trace.h"
#include "hosts/base_host.h"
#include "hosts/file_functions.h"
#include "hosts/host_shared_state.h"
#include "hosts/host_texts.h"
#include "hosts/path_functions.h"
#include "hosts/remote_host.h"
#include "hosts/remote_host_text.h"
#include "hosts/user_interaction.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace pontix {

namespace {

namespace win32 = platform::win32;
using platform::AnsiFromUtf16;
using platform::Utf16FromAnsi;

constexpr unsigned kIdDroppedOntoItself = 61454;
constexpr unsigned kIdDroppedOntoParent = 61455;
constexpr unsigned kIdDroppedOntoChild = 61456;
constexpr unsigned kIdSelectOneItem = 61458;
constexpr unsigned kIdNotSupported = 61492;
constexpr std::uint64_t kLargeFileSize = 4'294'967'296;

std::u16string WideOf(const std::string& ansi, const std::u16string& wide) {
    return wide.empty() ? Utf16FromAnsi(ansi) : wide;
}

TransferItem TransferItemOf(const CSelItem& item) {
    TransferItem transfer;
    transfer.m_path = item.m_path;
    transfer.m_widePath = WideOf(item.m_path, item.m_widePath);
    transfer.m_size = item.m_size;
    transfer.m_creation = item.m_creation;
    transfer.m_lastAccess = item.m_lastAccess;
    transfer.m_lastWrite = item.m_lastWrite;
    transfer.m_attributes = item.m_attributes;
    return transfer;
}

// True when `path` lies inside `folder` (not the folder itself).
bool IsInside(const std::string& path, const std::string& folder) {
    const std::string inner = UpperAscii(path);
    const std::string outer = UpperAscii(WithTrailingSeparator(folder));
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

} // namespace

CopyDriver::CopyDriver(CopyDriverParts parts, CBaseHost& localHost)
    : m_parts(parts), m_localHost(localHost) {}

std::string CopyDriver::Refuse(const std::string& text) {
    m_parts.m_ui.MessageBox(text, "", message_box::kIconStop);
    m_parts.m_clipboard.m_refused = true;
    Finish();
    return text;
}

void CopyDriver::Finish() {
    m_parts.m_clipboard.ClearConfirmAnswers(m_parts.m_shared);
    m_parts.m_shared.m_lastRemoteError = 0;
    m_parts.m_shared.m_abort = false;
}

void CopyDriver::EndProgress() {
    m_parts.m_ui.ProgressEnd();
}

std::string CopyDriver::CopyTree(bool move, bool job) {
    LanguageTexts& texts = m_parts.m_texts;
    m_parts.m_shared.m_copied.Reset();
    const PendingTransfer pending = m_parts.m_clipboard.Snapshot();
    if (!pending.m_hasSelection || pending.m_items.empty())
        return Refuse(texts.LoadText("", kIdSelectOneItem));

    // The source folder B: the last folder of the selection, else the last item.
    std::string sourceHost;
    const CSelItem* lastFolder = nullptr;
    for (const CSelItem& item : pending.m_items) {
        if (!item.m_hostTag.empty())
            sourceHost = item.m_hostTag;
        if (item.IsFolder())
            lastFolder = &item;
    }
    const bool filesOnly = lastFolder == nullptr;
    const CSelItem& b = filesOnly ? pending.m_items.back() : *lastFolder;
    std::string source = b.m_path;
    std::u16string wideSource = WideOf(b.m_path, b.m_widePath);

    const std::string& targetHost = pending.m_targetHostTag;
    std::string target = WithTrailingSeparator(pending.m_targetPath);
    std::u16string wideTarget =
        WithTrailingSeparator(WideOf(pending.m_targetPath, pending.m_wideTargetPath));

    if (sourceHost.empty())
        return Refuse(std::string(host_text::kSourceHostEmpty));
    if (targetHost.empty())
        return Refuse(std::string(host_text::kTargetHostEmpty));

    source = WithoutTrailingSeparator(source);
    wideSource = WithoutTrailingSeparator(wideSource);
    target = WithoutTrailingSeparator(target);
    wideTarget = WithoutTrailingSeparator(wideTarget);

    if (sourceHost == targetHost) {
        if (filesOnly && IsSamePath(ParentFolder(source), target))
            return Refuse(texts.LoadText("", kIdDroppedOntoItself));
        if (IsSamePath(source, target))
            return Refuse(texts.LoadText("", kIdDroppedOntoItself));
        if (IsSamePath(ParentFolder(source), target))
            return Refuse(texts.LoadText("", kIdDroppedOntoParent));
        // A folder whose name merely begins like the source ("C:\ab" for "C:\a") is no child.
        if (IsInside(target, source))
            return Refuse(texts.LoadText("", kIdDroppedOntoChild));
    }

    m_parts.m_clipboard.m_severalItems = pending.m_items.size() > 1 || !filesOnly;
    if (!job) {
        m_parts.m_ui.ProgressEnd();
        m_parts.m_ui.ProgressBegin("");
    }

    const bool sourceLocal = sourceHost == kLocalHostTag;
    const bool targetLocal = targetHost == kLocalHostTag;
    CRemoteHost* remote = m_remoteHost.load();
    std::string result;
    if (sourceLocal && targetLocal) {
        result = CopyLocalToLocal(pending, ParentFolder(source), target, move);
    } else if (!sourceLocal && !targetLocal) {
        result = texts.LoadText("", kIdNotSupported);
        m_parts.m_clipboard.m_refused = true;
    } else if (remote == nullptr) {
        // No remote window: the link is down and nothing is copied.
    } else if (sourceLocal) {
        result = Upload(*remote, pending, WideParentFolder(wideSource), wideTarget, move);
    } else {
        result = Download(*remote, pending, WideParentFolder(wideSource), wideTarget, move, job);
    }

    if (const std::uint64_t skipped = m_parts.m_shared.m_copied.SkippedSpecial();
        skipped > 0 && result.empty()) {
        // Said once for the whole copy, so the person knows the target lacks them.
        char text[160];
        std::snprintf(text, sizeof text,
                      "%llu special files (devices, fifos or sockets) were left out: they have "
                      "no content to copy.",
                      static_cast<unsigned long long>(skipped));
        m_parts.m_ui.MessageBox(text, "", message_box::kIconInformation);
    }
    if (!result.empty()) {
        if (!job)
            m_parts.m_ui.ProgressEnd();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_parts.m_ui.MessageBox(result, "", message_box::kIconStop);
        PX_TRACE(m_parts.m_trace, TraceChannel::General,
                 "CMDIView::CopyTree(): leave just show error message(1)...");
        PX_TRACE(m_parts.m_trace, TraceChannel::General,
                 "CMDIView::CopyTree(): leave just show error message(2)...");
    }
    Finish();
    return result;
}

std::string CopyDriver::CopyLocalToLocal(const PendingTransfer& pending,
                                         const std::string& sourceParent, const std::string& target,
                                         bool move) {
    m_localHost.Context().Set(WithTrailingSeparator(sourceParent), WithTrailingSeparator(target));
    for (const CSelItem& item : pending.m_items) {
        const std::u16string wide = WideOf(item.m_path, item.m_widePath);
        if (item.IsFolder() && !TakesLocalFolder(wide))
            continue;
        if (!item.IsFolder()) {
            const std::string error = m_localHost.CopyOneFile(item.m_path, wide, move);
            if (!error.empty())
                return error;
            continue;
        }
        const std::string error = m_localHost.CopyChildTree(item.m_path, wide, move, false);
        if (!error.empty())
            return error;
        if (move) {
            const std::string removed =
                m_localHost.RemoveEmptiedFolder(WithoutTrailingSeparator(wide));
            if (!removed.empty())
                return removed;
        }
    }
    return {};
}

bool CopyDriver::TakesLocalFolder(const std::u16string& folder) {
    const std::u16string named = WithoutTrailingSeparator(folder);
    const std::uint32_t attributes = m_parts.m_files.GetAttributes(named);
    return attributes == platform::kInvalidFileAttributes ||
           TreeCopyTakes(m_parts.m_files, m_parts.m_trace, m_parts.m_shared.m_copied, named,
                         attributes);
}

std::string CopyDriver::Upload(CRemoteHost& remote, const PendingTransfer& pending,
                               const std::u16string& sourceParent, const std::u16string& target,
                               bool move) {
    remote.NoteDirection(TransferDirection::Upload);
    remote.Context().SetWide(WithTrailingSeparator(sourceParent), WithTrailingSeparator(target));
    std::vector<TransferItem> files, folders;
    for (const CSelItem& item : pending.m_items) {
        TransferItem transfer = TransferItemOf(item);
        if (!item.IsFolder() && platform::IsSpecialFile(transfer.m_attributes) &&
            !TreeCopyTakes(m_parts.m_files, m_parts.m_trace, m_parts.m_shared.m_copied,
                           transfer.m_widePath, transfer.m_attributes))
            continue;
        (item.IsFolder() ? folders : files).push_back(std::move(transfer));
    }
    if (!files.empty()) {
        const std::string error = remote.CopyMultiFile_Upload({}, files, move);
        if (!error.empty())
            return error;
    }
    for (const TransferItem& folder : folders) {
        if (!TakesLocalFolder(folder.m_widePath))
            continue;
        const std::u16string wide = WithTrailingSeparator(folder.m_widePath);
        const std::string error =
            remote.CopyChildTree(WithTrailingSeparator(folder.m_path), wide, move, false);
        if (!error.empty())
            return error;
        // A move: the folder, emptied by the tree copy, goes too.
        if (move) {
            const std::string removed =
                m_localHost.RemoveEmptiedFolder(WithoutTrailingSeparator(wide));
            if (!removed.empty())
                return removed;
        }
    }
    return {};
}

std::string CopyDriver::Download(CRemoteHost& remote, const PendingTransfer& pending,
                                 const std::u16string& sourceParent, const std::u16string& target,
                                 bool move, bool job) {
    remote.NoteDirection(TransferDirection::Download);
    CopyContext& context = job ? remote.JobContext() : remote.Context();
    context.SetWide(WithTrailingSeparator(sourceParent), WithTrailingSeparator(target));
    std::vector<TransferItem> files, folders;
    for (const CSelItem& item : pending.m_items)
        (item.IsFolder() ? folders : files).push_back(TransferItemOf(item));
    if (!files.empty()) {
        std::uint64_t total = 0;
        int largeFiles = 0;
        for (const TransferItem& file : files) {
            total += file.m_size;
            if (file.m_size > kLargeFileSize)
                ++largeFiles;
        }
        const TargetVolumeCheck volume = CheckTargetVolume(
            m_parts.m_files, m_parts.m_trace, AnsiFromUtf16(target), total, largeFiles > 0);
        if (!volume.m_hasSpace || !volume.m_fileSystemOk || volume.m_readOnly) {
            m_parts.m_shared.m_FileOprStatus = kStatusNoSpace;
            m_parts.m_clipboard.m_refused = true;
            const HostTexts texts(m_parts.m_texts, m_parts.m_shared, m_parts.m_trace);
            if (volume.m_readOnly)
                return texts.GetSystemErrorText(win32::kWriteProtect);
            if (!volume.m_hasSpace)
                return texts.GetSystemErrorText(win32::kDiskFull);
            return std::string(host_text::kLargeFileNeedsNtfs);
        }
        const std::string error = remote.CopyMultiFile_Download({}, files, job);
        if (!error.empty())
            return error;
        // A move: the other PC's files go once they are all here; a file the person kept
        // here never came, and its source stays.
        if (move) {
            for (const TransferItem& file : files) {
                if (file.m_kept)
                    continue;
                bool folderMayGo = true;
                const std::string removed =
                    remote.DeleteOneFile(file.m_path, file.m_widePath, folderMayGo);
                if (!removed.empty())
                    return removed;
            }
        }
    }
    for (const TransferItem& folder : folders) {
        if (!TreeCopyTakesRemote(m_parts.m_trace, folder.m_widePath, folder.m_attributes))
            continue;
        const std::string error =
            remote.CopyChildTree(WithTrailingSeparator(folder.m_path),
                                 WithTrailingSeparator(folder.m_widePath), move, job);
        if (!error.empty())
            return error;
    }
    return {};
}

} // namespace pontix
