#pragma once

#include <optional>
#include <string>
#include <string_view>

// The mount's paths ("/C/dir/name") and the other PC's paths ("C:\dir\name"). The mount
// shows each drive of the other PC as a folder named by its letter. A '\' inside a name
// here is U+F05C on the other PC, which turns it back into '\', as between this PC's own
// names and its drive letters.
namespace pontix::tools {

struct MountPath {
    enum class Kind { Root, Drive, Item };
    Kind kind = Kind::Root;
    std::string remote; // "C:" for a drive, "C:\dir\name" for an item; empty for the root
};

// Nothing for a path outside the mount's shape: a first name that is not one capital
// letter, or an empty name.
std::optional<MountPath> ParseMountPath(std::string_view path);

// A name of the other PC's listing as the mount shows it.
std::string MountNameOfRemote(std::string_view remoteName);

// The folder that holds a remote item ("C:\a\b" -> "C:\a", "C:\b" -> "C:") and its name;
// a drive ("C:") has no parent (empty).
std::string RemoteParent(const std::string& remote);
std::string RemoteLeaf(const std::string& remote);

// Whether remote lies below folder (not folder itself).
bool IsBelowRemote(const std::string& remote, const std::string& folder);

} // namespace pontix::tools
