#pragma once

#include "platform/file_times.h"

#include <cstdint>
#include <string>

// Windows file attributes on Linux:
//   directory 0x10; read-only 0x1 when the owner may not write; hidden 0x2 for dot-names;
//   system 0x4 for devices, fifos and sockets; reparse point 0x400 for symbolic links (with
//   0x10 when the link points at a folder); archive 0x20 for other files.
// Hidden, system and archive bits that a file's type and name cannot express are kept in
// the extended attribute user.DOSATTRIB ("0x22") where the file system supports it, and
// silently dropped where it does not.
namespace pontix::platform {

namespace attr {
constexpr uint32_t kReadOnly = 0x1;
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kSystem = 0x4;
constexpr uint32_t kDirectory = 0x10;
constexpr uint32_t kArchive = 0x20;
constexpr uint32_t kNormal = 0x80;
constexpr uint32_t kReparsePoint = 0x400;
} // namespace attr

// A device, fifo or socket of this PC: neither a folder nor a file with content (a regular
// file here always carries the archive bit). Not for the other PC's listings, whose files
// may lack that bit.
constexpr bool IsSpecialFile(uint32_t attributes) {
    return (attributes & (attr::kDirectory | attr::kArchive)) == 0 &&
           (attributes & attr::kSystem) != 0;
}

// What GetFileAttributes returns on failure.
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// The attributes, 64-bit size and three times of one file or folder. The creation time is
// the birth time where the file system records it, else the change time.
struct FileInfo {
    uint32_t attributes = 0;
    uint64_t size = 0;
    FileTime creation = 0;
    FileTime lastAccess = 0;
    FileTime lastWrite = 0;
};

// What a file's content is at one moment, as far as a copy can tell.
struct FileStamp {
    uint64_t size = 0;
    FileTime lastWrite = 0;
};

} // namespace pontix::platform
