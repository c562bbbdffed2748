#pragma once

#include "hosts/base_host.h"
#include "hosts/network_file_store.h"
#include "hosts/this_pc_files.h"
#include "protocol/stale_staging.h"
#include "protocol/transfer_file_store.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pontix {

class NetworkAccess;
class RegistryAccess;
namespace platform {
struct FindData;
}

// The host of this computer: drive and folder listings over the drive table, and the file
// operations (make directory, rename, copy one file or a tree into the interactive copy
// context's target root, delete with confirmations). Long operations run on the caller's
// thread. Copies never put half-written data under the target's name: data goes to a hidden
// file beside the target that replaces it after the last block.
class CLocalHost : public CBaseHost {
public:
    static constexpr size_t kCopyBlockBytes = 2 * 1024 * 1024;
    static constexpr uint64_t kLargeFileBytes = 4ULL * 1024 * 1024 * 1024;

    CLocalHost(const HostServices& services, RegistryAccess& registry, NetworkAccess& network);

    // The documents folder the local explorer shows in its tree; it is never removed.
    void SetDocumentsFolder(std::string windowsPath) { m_documentsFolder = std::move(windowsPath); }

    std::string MakeDirectory(const std::string& path, const std::u16string& widePath) override;
    std::string Rename(const std::string& oldPath, const std::string& newPath) override;
    std::vector<CDriveItem> GetDriveList() override;
    // The network neighbourhood; a share's folders ("\\server\share\dir") list like local ones.
    std::vector<CNetItem> GetServerList() override;
    std::vector<CNetItem> GetShareList(const std::string& comment,
                                       const std::string& name) override;
    NetList GetShareFolders(const std::string& sharePath, int& status) override;
    FileList GetFileList(const std::string& folder, const std::u16string& wideFolder,
                         bool showErrors) override;
    std::string CopyChildTree(const std::string& folder, const std::u16string& wideFolder,
                              bool move, bool job) override;
    std::string CopyOneFile(const std::string& file, const std::u16string& wideFile,
                            bool move) override;
    std::string DeleteOneFile(const std::string& file, const std::u16string& wideFile,
                              bool& folderMayGo) override;
    std::string DeleteChildTree(const std::string& folder, const std::u16string& wideFolder,
                                bool& folderMayGo) override;
    // A share's folder too.
    std::string RemoveEmptiedFolder(const std::u16string& folder) override;

    // True when the drive ("X:\") is mapped to a share of the other computer.
    bool CheckIfThisIsRemoteShareMountDrive(std::string_view drive);

    // The drive roots, the system folders a drive reaches and the documents folder.
    bool IsProtectedPath(std::u16string_view path) const;

private:
    // A rename where either name lies in a share; false with the last error.
    bool RenameInShare(const std::string& oldPath, const std::string& newPath);
    FileList ListFolder(const std::u16string& folder, bool wide, bool showErrors);
    std::string CreateMappedFolder(const std::u16string& folder);
    std::string CopyFileData(const std::u16string& source, const std::u16string& target);
    std::string RemoveProtectedItem(const std::u16string& path, uint32_t attributes);
    // Asks about an existing item; nothing when the operation goes on with it.
    std::optional<ConfirmAnswer> Confirm(bool replace, ConfirmKind kind, const std::string& text,
                                         const std::string& caption, const std::string& path);
    std::string SizeTextForConfirm(const std::u16string& path) const;
    std::string TimeTextForConfirm(const std::u16string& path) const;
    std::string DeleteFailText(std::string_view path, std::string_view reason) const;
    void ShowProgressItem(const std::string& key, uint32_t id, const std::string& name);
    void ShowError(const std::string& text);
    static std::u16string WidePathOf(const std::string& path, const std::u16string& widePath);

    RegistryAccess& m_registry;
    NetworkAccess& m_network;
    std::string m_documentsFolder;
    PlatformTransferFileStore m_stagingFiles;
    // Drives and the folders of shares alike: copies, folders and deletes reach both.
    NetworkTransferFileStore m_shareStore;
    ThisPcFiles m_places;
    // Removes staging files that ended copies left in the folder each copy writes into.
    StaleStagingSweeper m_stagingSweeper;
};

} // namespace pontix
