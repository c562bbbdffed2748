#pragma once

#include "platform/file_attributes.h"

#include <optional>
#include <string>
#include <string_view>

// File and folder operations on native paths, with Windows semantics and Win32 error codes
// in the last error. The layers above use FileSystem (Windows paths); these are its
// engine and serve platform code that holds native paths already.
//
// A missing file gives 2, a missing parent folder (or a parent that is a file) 3.
namespace pontix::platform::native {

// kInvalidFileAttributes on failure.
uint32_t GetAttributes(const std::string& path);
std::optional<FileInfo> GetInfo(const std::string& path);

// Read-only changes the write bits (all of them on; the owner's back off); the other bits
// go to user.DOSATTRIB as far as they are not implied by the file's type and name.
bool SetAttributes(const std::string& path, uint32_t attributes);

// 183 when something exists by that name.
bool CreateFolder(const std::string& path);

// A folder or a read-only file is refused with 5, as the system this program came from
// does; symbolic links are removed, never followed.
bool DeleteFile(const std::string& path);

// 145 when not empty, 267 when not a folder.
bool RemoveFolder(const std::string& path);

// Deletes a file, or a folder with everything in it, whatever its attributes. Links are
// removed themselves: nothing is deleted through one.
bool RemoveTree(const std::string& path);

// Renames a file or folder. Without replace an existing target gives 183; 17 across
// file systems.
bool Move(const std::string& from, const std::string& to, bool replace = false);

// Sets the times given (null: unchanged). The creation time cannot be set on Linux and is
// ignored.
bool SetTimes(const std::string& path, const FileTime* creation, const FileTime* lastAccess,
              const FileTime* lastWrite);

// The raw value of an extended attribute ("user.DOSATTRIB"); nothing with the last error
// when the file lacks it or its file system holds none (50).
std::optional<std::string> ReadExtendedAttribute(const std::string& path, const std::string& name);
// Sets an extended attribute; false with the last error (50 where none can be held).
bool WriteExtendedAttribute(const std::string& path, const std::string& name,
                            std::string_view value);

// True when both paths lie on one file system (one device); nothing with the last error when
// either cannot be read.
std::optional<bool> OnSameFileSystem(const std::string& first, const std::string& second);

// The Win32 code for an errno met on a path: ENOENT becomes 3 when the parent folder is
// missing too.
uint32_t ErrorForPath(int err, const std::string& path);

} // namespace pontix::platform::native
