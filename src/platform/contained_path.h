#pragma once

#include <string>

// Where a path below a drive's folder really leads once the symbolic links on the way are
// followed. The walk reads each link itself (as the kernel would, ".." after a link steps
// up from the link's target), so a name that does not exist yet ends the walk: nothing
// below it can be a link.
namespace pontix::platform {

enum class LeafLink {
    Follow, // the path is opened or listed: a link in its last name is followed too
    Keep,   // the path names the entry itself (deleted, renamed, its attributes read)
};

// True when the native `path`, at or below the folder `root` (both absolute, `path` without
// "." or ".." names), stays inside root's real folder with every link on the way followed.
// A root that cannot be resolved (a missing drive folder) holds no links, and a root that
// resolves to "/" holds everything.
bool StaysInsideFolder(const std::string& root, const std::string& path, LeafLink leaf);

// The real location of an existing path, every link resolved; empty when it cannot be
// resolved.
std::string RealPath(const std::string& path);

// The real location of the entry a native path names: the folders above it resolved, its
// own name kept. Nothing when its folder cannot be resolved.
std::string RealEntryPath(const std::string& path);

} // namespace pontix::platform
