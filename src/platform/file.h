#pragma once

#include "platform/file_attributes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// An open file with 64-bit positions (CreateFile, ReadFile, WriteFile, SetFilePointer,
// FlushFileBuffers, SetFileTime). Closed when the object dies.
//
// Differences from the system this program came from: sharing modes are not enforced
// (Linux locks are advisory); opening a read-only file for writing is refused with 5, as
// there, even for root; a folder cannot be opened as a file (5).
namespace pontix::platform {

enum class FileAccess : uint32_t { Read = 1, Write = 2, ReadWrite = 3 };

// The values of CREATE_NEW .. TRUNCATE_EXISTING.
enum class CreateDisposition : uint32_t {
    CreateNew = 1,        // fails with 80 when the file exists
    CreateAlways = 2,     // creates or truncates
    OpenExisting = 3,     // fails with 2 (or 3) when missing
    OpenAlways = 4,       // opens or creates
    TruncateExisting = 5, // opens and truncates; fails when missing
};

enum class SeekOrigin { Begin, Current, End };

namespace file_flags {
constexpr uint32_t kWriteThrough = 0x1; // every write reaches the device before it returns
constexpr uint32_t kNoFollow = 0x2;     // a link at the path is not opened through
} // namespace file_flags

class File {
public:
    // On success the last error is 183 when CreateAlways or OpenAlways found the file
    // existing, else 0, as the callers may ask.
    static std::optional<File> Open(const std::string& nativePath, FileAccess access,
                                    CreateDisposition disposition, uint32_t flags = 0);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // Reads up to length bytes; fewer only at the end of the file.
    bool Read(void* buffer, size_t length, size_t& done);
    // Writes all bytes or fails (112 when the disk is full; done tells how many went).
    bool Write(const void* buffer, size_t length, size_t& done);
    bool Write(const void* buffer, size_t length);

    bool Seek(int64_t offset, SeekOrigin origin, uint64_t* newPosition = nullptr);
    std::optional<uint64_t> Size() const;
    // Cuts the file, or extends it with zeros, to size bytes (SetEndOfFile at that position).
    bool SetSize(uint64_t size);
    bool Flush();
    bool Close();

    std::optional<FileInfo> Info() const;
    // The size and last write time that Info gives, in one look.
    std::optional<FileStamp> Stamp() const;
    // Null: unchanged; the creation time cannot be set on Linux and is ignored.
    bool SetTimes(const FileTime* creation, const FileTime* lastAccess, const FileTime* lastWrite);

private:
    File(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd = -1;
    std::string m_path;
};

} // namespace pontix::platform
