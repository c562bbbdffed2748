#pragma once

// The file operations that a transfer needs, on Windows-form paths. The transfer code
// reaches the disk only through this interface, so a test can put a failing disk under it.
// Every failure gives its Windows error through the `error` argument.

#include "platform/file_attributes.h"
#include "platform/file_times.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {

namespace platform {
class FileSystem;
} // namespace platform

// A file open for writing; closed when the object dies.
class TransferWriteFile {
public:
    virtual ~TransferWriteFile() = default;
    virtual bool Write(ByteView data, std::uint32_t& error) = 0;
    virtual bool Flush(std::uint32_t& error) = 0;
    virtual bool Close(std::uint32_t& error) = 0;
};

class TransferFileStore {
public:
    // Neither mode goes through a link: these open staging files only.
    enum class WriteMode {
        Create, // a new file; fails with 80 when the name is taken, also by a link
        Append, // an existing file, written at its end
    };

    virtual ~TransferFileStore() = default;

    struct FolderEntry {
        std::u16string m_name; // without the folder
        platform::FileInfo m_info;
    };

    virtual std::optional<platform::FileInfo> Info(std::u16string_view path,
                                                   std::uint32_t& error) = 0;
    // The entries of a folder whose names match a wildcard pattern ('*' and '?', ASCII case
    // ignored); a folder without such entries gives an empty list.
    virtual std::optional<std::vector<FolderEntry>>
    List(std::u16string_view folder, std::u16string_view pattern, std::uint32_t& error) = 0;
    // Opens the file for the moment of one read: up to buffer.size() bytes at `offset`;
    // `done` is short only at the end of the file. `stamp` is the file that was read, as it
    // was once the bytes had been read.
    virtual bool ReadAt(std::u16string_view path, std::uint64_t offset,
                        std::span<std::uint8_t> buffer, std::size_t& done,
                        platform::FileStamp& stamp, std::uint32_t& error) = 0;
    virtual std::unique_ptr<TransferWriteFile>
    OpenForWriting(std::u16string_view path, WriteMode mode, std::uint32_t& error) = 0;
    // Renames `from` to `to`, replacing a file of that name in one step.
    virtual bool Replace(std::u16string_view from, std::u16string_view to,
                         std::uint32_t& error) = 0;
    virtual bool Delete(std::u16string_view path, std::uint32_t& error) = 0;
    // One folder; its parent must exist (3 otherwise).
    virtual bool MakeFolder(std::u16string_view path, std::uint32_t& error) = 0;
    virtual bool SetAttributes(std::u16string_view path, std::uint32_t attributes,
                               std::uint32_t& error) = 0;
    // Null: unchanged. Times are UTC FILETIME values.
    virtual bool SetTimes(std::u16string_view path, const platform::FileTime* creation,
                          const platform::FileTime* lastAccess, const platform::FileTime* lastWrite,
                          std::uint32_t& error) = 0;
    // Whether the path lies on a removable drive (written blocks are flushed there).
    virtual bool IsRemovable(std::u16string_view path) = 0;
};

// The store on this PC's own files, through the drive table.
class PlatformTransferFileStore : public TransferFileStore {
public:
    explicit PlatformTransferFileStore(const platform::FileSystem& files) : m_files(files) {}

    std::optional<platform::FileInfo> Info(std::u16string_view path, std::uint32_t& error) override;
    std::optional<std::vector<FolderEntry>>
    List(std::u16string_view folder, std::u16string_view pattern, std::uint32_t& error) override;
    bool ReadAt(std::u16string_view path, std::uint64_t offset, std::span<std::uint8_t> buffer,
                std::size_t& done, platform::FileStamp& stamp, std::uint32_t& error) override;
    std::unique_ptr<TransferWriteFile> OpenForWriting(std::u16string_view path, WriteMode mode,
                                                      std::uint32_t& error) override;
    bool Replace(std::u16string_view from, std::u16string_view to, std::uint32_t& error) override;
    bool Delete(std::u16string_view path, std::uint32_t& error) override;
    bool MakeFolder(std::u16string_view path, std::uint32_t& error) override;
    bool SetAttributes(std::u16string_view path, std::uint32_t attributes,
                       std::uint32_t& error) override;
    bool SetTimes(std::u16string_view path, const platform::FileTime* creation,
                  const platform::FileTime* lastAccess, const platform::FileTime* lastWrite,
                  std::uint32_t& error) override;
    bool IsRemovable(std::u16string_view path) override;

private:
    const platform::FileSystem& m_files;
};

} // namespace pontix
