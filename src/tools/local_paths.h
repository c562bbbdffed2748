#pragma once

#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "tools/service_requests.h"

#include <optional>
#include <string>

// The user's local paths are Linux paths; pontix and its service speak drive letters. The
// mapping is the drive table of the instance pontixctl talks to (drives.ini in
// $PONTIX_HOME), which pontixctl reads as pontix does.
namespace pontix::tools {

class LocalPaths {
public:
    explicit LocalPaths(const std::string& configFolder);

    // The Windows form of a Linux path (relative paths start at the current folder).
    // Nothing, with a sentence for the user in error, when no drive holds the path.
    std::optional<std::string> ToWindows(const std::string& linuxPath, std::string& error) const;

    // Attributes, size and times (local FILETIMEs) of the file or folder at a Windows path.
    std::optional<ItemProperties> Properties(const std::string& windowsPath) const;

    // Bytes in the file, or in every file below the folder.
    uint64_t TotalSize(const std::string& linuxPath) const;

private:
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
};

} // namespace pontix::tools
