#include "pipe/host_remote_adapter.h"

#include "platform/file_times.h"

namespace pontix {

std::vector<ServiceDriveItem> HostRemoteAdapter::GetDriveList() {
    std::vector<ServiceDriveItem> drives;
    CBaseHost* remote = m_remote.load();
    if (remote == nullptr)
        return drives;
    for (const CDriveItem& drive : remote->GetDriveList())
        drives.push_back({drive.m_name, drive.m_wideName, static_cast<int>(drive.m_driveType)});
    return drives;
}

std::optional<std::vector<ServiceFileItem>>
HostRemoteAdapter::GetFileList(const std::string& path, const std::u16string& widePath) {
    CBaseHost* remote = m_remote.load();
    if (remote == nullptr)
        return std::nullopt;
    // A client program shows its own errors: the host shows none.
    const FileList list = remote->GetFileList(path, widePath, false);
    if (list.m_outcome == ListOutcome::Failed)
        return std::nullopt;
    std::vector<ServiceFileItem> items;
    for (const CFileItem& file : list.m_items) {
        ServiceFileItem item;
        item.name = file.m_name;
        item.wideName = file.m_wideName;
        item.attributes = file.m_attributes;
        item.size = file.m_size;
        item.sizeText = file.m_sizeText;
        item.creationTime = static_cast<std::uint64_t>(file.m_creation);
        item.lastAccessTime = static_cast<std::uint64_t>(file.m_lastAccess);
        item.lastWriteTime = static_cast<std::uint64_t>(file.m_lastWrite);
        item.lastWriteText = file.m_writeTimeText;
        item.folder = file.m_isFolder;
        items.push_back(std::move(item));
    }
    return items;
}

std::string HostRemoteAdapter::DeleteOneFile(const std::string& path,
                                             const std::u16string& widePath) {
    CBaseHost* remote = m_remote.load();
    if (remote == nullptr)
        return kNoHost;
    bool folderMayGo = true;
    return remote->DeleteOneFile(path, widePath, folderMayGo);
}

std::string HostRemoteAdapter::DeleteChildTree(const std::string& path,
                                               const std::u16string& widePath) {
    CBaseHost* remote = m_remote.load();
    if (remote == nullptr)
        return kNoHost;
    bool folderMayGo = true;
    return remote->DeleteChildTree(path, widePath, folderMayGo);
}

std::string HostRemoteAdapter::RenameW(const std::u16string& oldPath,
                                       const std::u16string& newPath) {
    CBaseHost* remote = m_remote.load();
    if (remote == nullptr)
        return kNoHost;
    return remote->RenameW(oldPath, newPath);
}

std::string HostRemoteAdapter::MakeDirectory(const std::string& path,
                                             const std::u16string& widePath) {
    CBaseHost* remote = m_remote.load();
    if (remote == nullptr)
        return kNoHost;
    return remote->MakeDirectory(path, widePath);
}

bool HostCopyAdapter::HasExplorer(const std::string&) {
    // Without windows the host objects stand for the two explorers.
    return m_driver.load() != nullptr;
}

CopyOutcome HostCopyAdapter::CopyTree(const CopyOrder& order) {
    CopyOutcome outcome;
    CopyDriver* driver = m_driver.load();
    if (driver == nullptr) {
        outcome.error = HostRemoteAdapter::kNoHost;
        outcome.refused = true;
        return outcome;
    }
    std::lock_guard lock(m_copyLock);
    NetworkAccess* network = m_network.load();
    std::vector<CSelItem> items;
    for (const CopyItem& item : order.items) {
        CSelItem selected;
        selected.m_attributes = item.attributes;
        selected.m_size = item.size;
        selected.m_hostTag = item.hostTag;
        selected.m_type = std::string(1, item.type);
        selected.m_path = item.path;
        selected.m_widePath = item.widePath;
        selected.m_creation = item.creationTime;
        selected.m_lastAccess = item.lastAccessTime;
        selected.m_lastWrite = item.lastWriteTime;
        // A client program cannot read this PC's shares: what their items are, pontix finds
        // out itself, with the logon their share asks for.
        if (network != nullptr && item.hostTag == kLocalHostTag && IsUncPath(item.path)) {
            if (const auto info = network->ShareItemInfo(item.path)) {
                selected.m_attributes = info->attributes;
                selected.m_size = info->size;
                selected.m_type =
                    std::string(1, (info->attributes & platform::attr::kDirectory) ? 'D' : 'F');
                selected.m_creation = platform::LocalFileTimeFromFileTime(info->creation);
                selected.m_lastAccess = platform::LocalFileTimeFromFileTime(info->lastAccess);
                selected.m_lastWrite = platform::LocalFileTimeFromFileTime(info->lastWrite);
            }
        }
        items.push_back(std::move(selected));
    }
    // A share as the target: its logon is asked before the copy starts.
    if (network != nullptr && order.targetHost == kLocalHostTag && IsUncPath(order.targetPath))
        network->ShareItemInfo(order.targetPath);
    m_clipboard.ClearSelection();
    m_clipboard.SetSelection(std::move(items));
    m_clipboard.SetTarget(order.targetHost, order.targetPath, order.wideTargetPath, "D");
    m_clipboard.SetMode(order.moveFlag ? "M" : "C");
    m_clipboard.m_refused.store(false);
    outcome.error = driver->CopyTree(order.moveFlag, order.jobFlag);
    outcome.refused = m_clipboard.m_refused.load();
    // What was really copied, the whole tree below the request's items.
    const TransferCounters& copied = driver->Copied();
    outcome.foldersDone = copied.Folders();
    outcome.filesDone = copied.Files();
    outcome.bytesDone = copied.Bytes();
    m_clipboard.ClearSelection();
    return outcome;
}

} // namespace pontix
