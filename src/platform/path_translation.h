#pragma once

#include "platform/contained_path.h"
#include "platform/drive_table.h"

#include <optional>
#include <string>
#include <string_view>

// Windows-form paths ("C:\dir\file") and native paths.
//
// Both separators, '\' and '/', are read in a Windows path. A native name that contains '\'
// shows that character as U+F05C in the Windows form, and U+F05C turns back into '\'.
// "." components are dropped and ".." steps up, never above the drive's root. A symbolic
// link below the drive's folder could still lead out of it: a path that reaches outside the
// drive's real folder through links is refused (5). The check is made when the path is
// translated; a link put in place between the check and the use is not seen.
namespace pontix::platform {

// U+F05C, the stand-in for '\' inside a native name.
inline constexpr char16_t kBackslashStandIn = 0xF05C;

class PathTranslator {
public:
    explicit PathTranslator(const DriveTable& drives) : m_drives(drives) {}

    // Native path of a Windows path. Fails with 123 for a path without a drive letter,
    // 3 for a letter that is not mapped, 21 for a drive of a device target, 123 for a
    // name that holds a NUL character and 5 for a path that leads out of the drive's
    // folder through a link (with `leaf` Keep, a link in the last name is not followed).
    std::optional<std::string> ToNative(std::string_view windowsPath,
                                        LeafLink leaf = LeafLink::Follow) const;
    std::optional<std::string> ToNative(std::u16string_view windowsPath,
                                        LeafLink leaf = LeafLink::Follow) const;

    // True when the entry that a native path names (links in the folders above it
    // followed, its own name not) is the folder of a drive.
    bool IsDriveFolder(const std::string& nativePath) const;

    // Windows form of an absolute native path, on the drive whose folder holds it (the
    // longest match); fails with 3 when no drive holds it, 87 for a relative path.
    std::optional<std::string> ToWindows(std::string_view nativePath) const;
    std::optional<std::u16string> ToWindowsWide(std::string_view nativePath) const;

    const DriveTable& Drives() const { return m_drives; }

private:
    const DriveTable& m_drives;
    RealFolderCache m_realRoots;
    InsideFolderCache m_insideFolders;
};

// The pure halves of the translation, for a known drive folder.
// "dir\sub\name" below a root folder: the native path, or nothing for a NUL in a name.
std::optional<std::string> JoinNativePath(const std::string& rootFolder,
                                          std::string_view windowsRelative);

// The Windows form of a native path relative to its drive folder ("a/b\c" -> "a\b<F05C>c").
std::string WindowsRelativeFromNative(std::string_view nativeRelative);

} // namespace pontix::platform
