#pragma once

#include "protocol/transfer_file_store.h"

namespace pontix {

namespace platform {
class SmbClient;
}

// The files of this PC's transfers with the other PC: the drives through the drive table,
// and the folders of network shares ("\\server\share\dir") through the network library, so a
// copy between a share and the other PC works as with a local folder. Without the library a
// network path fails as a path without a drive does (123).
class NetworkTransferFileStore : public TransferFileStore {
public:
    // `client` may be null.
    NetworkTransferFileStore(TransferFileStore& drives, platform::SmbClient* client)
        : m_drives(drives), m_client(client) {}

    std::optional<platform::FileInfo> Info(std::u16string_view path, std::uint32_t& error) override;
    std::optional<std::vector<FolderEntry>>
    List(std::u16string_view folder, std::u16string_view pattern, std::uint32_t& error) override;
    bool ReadAt(std::u16string_view path, std::uint64_t offset, std::span<std::uint8_t> buffer,
                std::size_t& done, platform::FileStamp& stamp, std::uint32_t& error) override;
    std::unique_ptr<TransferWriteFile> OpenForWriting(std::u16string_view path, WriteMode mode,
                                                      std::uint32_t& error) override;
    bool Replace(std::u16string_view from, std::u16string_view to, std::uint32_t& error) override;
    // A share's folder is removed too when it is empty: the tree moves and deletes of this
    // PC reach a share's folders only through this store.
    bool Delete(std::u16string_view path, std::uint32_t& error) override;
    bool MakeFolder(std::u16string_view path, std::uint32_t& error) override;
    bool SetAttributes(std::u16string_view path, std::uint32_t attributes,
                       std::uint32_t& error) override;
    bool SetTimes(std::u16string_view path, const platform::FileTime* creation,
                  const platform::FileTime* lastAccess, const platform::FileTime* lastWrite,
                  std::uint32_t& error) override;
    bool IsRemovable(std::u16string_view path) override;

private:
    // The smb:// address of a network path, or nothing for a drive path. A network path
    // without the library fails with 123 in `error`.
    std::optional<std::string> Url(std::u16string_view path, bool& network,
                                   std::uint32_t& error) const;

    TransferFileStore& m_drives;
    platform::SmbClient* m_client;
};

} // namespace pontix
