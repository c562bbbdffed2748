#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

// Where a path below a drive's folder really leads once the symbolic links on the way are
// followed. The walk reads each link itself (as the kernel would, ".." after a link steps
// up from the link's target), so a name that does not exist yet ends the walk: nothing
// below it can be a link.
namespace pontix::platform {

enum class LeafLink {
    Follow, // the path is opened or listed: a link in its last name is followed too
    Keep,   // the path names the entry itself (deleted, renamed, its attributes read)
};

// RealPath of folders asked for again and again (the drives' folders), kept while each still
// leads to the same folder: resolving a path anew reads every link on its way, which costs a
// copy of many small files more than the files' own writes. Safe to share between threads.
class RealFolderCache {
public:
    std::string RealFolder(const std::string& folder) const;

private:
    struct Resolved {
        std::string m_real;
        std::uint64_t m_device = 0;
        std::uint64_t m_inode = 0;
    };
    mutable std::mutex m_lock;
    mutable std::map<std::string, Resolved> m_folders;
};

// Folders below a drive's real folder that a walk found to hold no link on their way, kept
// while the name still leads, without a link in its last name, to the same folder. Files
// are written, renamed and stamped one after another in the same few folders: walking the
// folders above each of them again costs more system calls than the file's own work.
// A folder moved out of the drive with a link put in place of a folder above it would still
// pass, but only a user of this PC can make links: the other PC cannot. Safe to share
// between threads.
class InsideFolderCache {
public:
    // True when the real path `folder` was found straight inside a drive and still is the
    // folder that was found.
    bool Knows(const std::string& folder) const;
    void Remember(const std::string& folder, std::uint64_t device, std::uint64_t inode) const;

private:
    // Enough for the folders of any one copy; all are forgotten at once when it is full.
    static constexpr std::size_t kMaxFolders = 4096;
    struct Identity {
        std::uint64_t m_device = 0;
        std::uint64_t m_inode = 0;
    };
    mutable std::mutex m_lock;
    mutable std::unordered_map<std::string, Identity> m_folders;
};

// True when the native `path`, at or below the folder `root` (both absolute, `path` without
// "." or ".." names), stays inside root's real folder with every link on the way followed.
// A root that cannot be resolved (a missing drive folder) holds no links, and a root that
// resolves to "/" holds everything. `realFolders` resolves the root; `insideFolders` spares
// the walk through a path's folders when they were walked before.
bool StaysInsideFolder(const std::string& root, const std::string& path, LeafLink leaf,
                       const RealFolderCache& realFolders, const InsideFolderCache& insideFolders);

// The real location of an existing path, every link resolved; empty when it cannot be
// resolved.
std::string RealPath(const std::string& path);

// The real location of the entry a native path names: the folders above it resolved, its
// own name kept. Nothing when its folder cannot be resolved.
std::string RealEntryPath(const std::string& path);

} // namespace pontix::platform
