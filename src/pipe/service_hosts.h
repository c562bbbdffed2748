#pragma once

#include "hosts/host_items.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

// One drive of the other PC as its remote host lists it.
struct ServiceDriveItem {
    std::string name;        // "C:"
    std::u16string wideName; // the same, or the peer's own name on other platforms
    int type = 3;            // 2 removable, 3 fixed, 4 network, 5 CD-ROM, 6 RAM disk
};

// One folder or file of a remote listing.
struct ServiceFileItem {
    std::string name; // ANSI
    std::u16string wideName;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::string sizeText;
    std::uint64_t creationTime = 0; // local FILETIME values
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
    std::string lastWriteText;
    bool folder = false;
    std::uint32_t reserved = 0;
};

// The operations on the other PC that the service runs, by the remote host's names. Each
// file operation returns the host result: empty on success, else the user-readable reason.
class ServiceRemoteHost {
public:
    virtual ~ServiceRemoteHost() = default;
    virtual std::vector<ServiceDriveItem> GetDriveList() = 0;
    // Folders first, then files; nothing when the listing failed.
    virtual std::optional<std::vector<ServiceFileItem>>
    GetFileList(const std::string& path, const std::u16string& widePath) = 0;
    virtual std::string DeleteOneFile(const std::string& path, const std::u16string& widePath) = 0;
    virtual std::string DeleteChildTree(const std::string& path,
                                        const std::u16string& widePath) = 0;
    virtual std::string RenameW(const std::u16string& oldPath, const std::u16string& newPath) = 0;
    virtual std::string MakeDirectory(const std::string& path, const std::u16string& widePath) = 0;
    // The progress window around a folder deletion for peers of other platforms.
    virtual void StartProgress() {}
    virtual void StopProgress() {}
};

// One item of a copy, as the explorer's selection holds it.
struct CopyItem {
    std::string path;
    std::u16string widePath;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
    char type = 'F'; // 'D' folder, 'F' file
    std::string hostTag;
};

// A copy handed to the copy driver as a paste would hand it.
struct CopyOrder {
    std::vector<CopyItem> items;
    std::string sourceHost;
    std::string targetHost;
    std::string targetPath;
    std::u16string wideTargetPath;
    bool moveFlag = false;
    bool jobFlag = false;
    bool noProgress = false;
};

// What a copy did: its host result, whether the copy driver refused it, and what it copied
// (every folder put in place and every file that arrived, below the items too; skipped and
// failed files are not counted).
struct CopyOutcome {
    std::string error;
    bool refused = false;
    std::uint64_t filesDone = 0;
    std::uint64_t foldersDone = 0;
    std::uint64_t bytesDone = 0;
};

// The explorer's copy driver as the jobs use it.
class ServiceCopyDriver {
public:
    virtual ~ServiceCopyDriver() = default;
    // Whether the explorer of that host (its window, or in headless mode its host object)
    // is there to carry a copy.
    virtual bool HasExplorer(const std::string& hostTag) = 0;
    virtual CopyOutcome CopyTree(const CopyOrder& order) = 0;
    // Ends the progress display of the explorer.
    virtual void StopProgress() {}
};

} // namespace pontix
