#pragma once

#include "platform/file.h"
#include "platform/file_attributes.h"
#include "platform/find_files.h"
#include "platform/path_translation.h"
#include "platform/trash.h"
#include "platform/volume_info.h"

#include <optional>
#include <string>
#include <string_view>

// The file system as the layers above see it: every path in the Windows form, ANSI (UTF-8)
// or UTF-16, translated through the drive table. Failures leave their Win32 code in the
// last error (see win32_error.h); a path that cannot be translated fails with the
// translator's code. Paths that name an entry itself (attributes, create, delete, move)
// follow no link in their last name; paths that are opened or listed do.
namespace pontix::platform {

// A Windows-form path given as UTF-8 or UTF-16 text.
class WindowsPath {
public:
    WindowsPath(const char* path) : m_utf8(path ? path : "") {}
    WindowsPath(std::string_view path) : m_utf8(path) {}
    WindowsPath(const std::string& path) : m_utf8(path) {}
    WindowsPath(const char16_t* path);
    WindowsPath(std::u16string_view path);
    WindowsPath(const std::u16string& path);

    const std::string& Utf8() const { return m_utf8; }

private:
    std::string m_utf8;
};

class FileSystem {
public:
    explicit FileSystem(const DriveTable& drives) : m_paths(drives) {}

    const PathTranslator& Paths() const { return m_paths; }
    std::optional<std::string> ToNative(const WindowsPath& path,
                                        LeafLink leaf = LeafLink::Follow) const;

    uint32_t GetAttributes(const WindowsPath& path) const; // kInvalidFileAttributes on failure
    std::optional<FileInfo> GetInfo(const WindowsPath& path) const;
    bool SetAttributes(const WindowsPath& path, uint32_t attributes) const;

    std::optional<File> OpenFile(const WindowsPath& path, FileAccess access,
                                 CreateDisposition disposition, uint32_t flags = 0) const;

    bool CreateFolder(const WindowsPath& path) const;
    bool DeleteFile(const WindowsPath& path) const;
    // A drive's folder, even an empty one left by a move, is refused with 5.
    bool RemoveFolder(const WindowsPath& path) const;
    bool Move(const WindowsPath& from, const WindowsPath& to, bool replace = false) const;
    bool SetTimes(const WindowsPath& path, const FileTime* creation, const FileTime* lastAccess,
                  const FileTime* lastWrite) const;

    // Moves the item to the trash, or deletes it for good (traced by the caller) where no
    // trash folder can be made for its volume. A drive's folder is refused with 5; a link
    // goes itself, never what it points at.
    std::optional<TrashOutcome> MoveToTrash(const WindowsPath& path) const;

    // "C:\dir\*.*" lists dir; "C:\dir\name" finds that one entry; "C:\dir\" lists dir.
    std::optional<FindFiles> FindFirst(const WindowsPath& pattern) const;

    // Of the volume that holds the path. A drive with a device target reports its
    // capacity, all of it in use.
    std::optional<FreeSpace> GetFreeSpace(const WindowsPath& path) const;
    std::optional<VolumeInformation> GetVolumeInformation(const WindowsPath& path) const;

    // The "NTFS or EXFAT" test: can the volume hold a file over 4 GiB? Nothing when the
    // volume cannot be read.
    std::optional<bool> CanHoldLargeFiles(const WindowsPath& path) const;

private:
    PathTranslator m_paths;
};

} // namespace pontix::platform
