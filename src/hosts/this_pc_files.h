#pragma once

#include "protocol/transfer_file_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

namespace platform {
class FileSystem;
}

// This PC's files as the hosts walk, make and remove them in tree copies, moves and deletes:
// drive paths through the file system (a link is reported as a link), the folders of network
// shares ("\\server\share\dir") through the transfers' store, which reaches them with the
// network library. So a share's folder takes part in them like any local folder. Failures
// leave their Windows code in the last error.
class ThisPcFiles {
public:
    ThisPcFiles(const platform::FileSystem& files, TransferFileStore& store)
        : m_files(files), m_store(store) {}

    // kInvalidFileAttributes when the item cannot be reached.
    std::uint32_t GetAttributes(const std::u16string& path) const;
    // Size, times and attributes of the item (a drive's link is followed).
    std::optional<platform::FileInfo> Info(const std::u16string& path) const;
    bool SetAttributes(const std::u16string& path, std::uint32_t attributes) const;
    // Every entry of a folder (with or without its trailing separator); an empty folder gives
    // an empty list.
    std::optional<std::vector<TransferFileStore::FolderEntry>>
    List(const std::u16string& folder) const;
    bool MakeFolder(const std::u16string& path) const;
    // An empty folder (145 when it still holds something).
    bool RemoveFolder(const std::u16string& path) const;
    bool DeleteFile(const std::u16string& path) const;

    // The store that reaches both; file contents go through it.
    TransferFileStore& Store() const { return m_store; }

private:
    const platform::FileSystem& m_files;
    TransferFileStore& m_store;
};

} // namespace pontix
