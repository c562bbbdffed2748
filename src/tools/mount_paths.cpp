#include "tools/mount_paths.h"

#include "platform/path_translation.h"
#include "tools/windows_path.h"

namespace pontix::tools {

namespace {

// U+F05C in UTF-8.
constexpr std::string_view kStandIn = "\xEF\x81\x9C";

} // namespace

std::optional<MountPath> ParseMountPath(std::string_view path) {
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    path.remove_prefix(1);
    if (path.empty())
        return MountPath{};
    const size_t slash = path.find('/');
    const std::string_view letter = path.substr(0, slash);
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
        return std::nullopt;
    MountPath result{MountPath::Kind::Drive, std::string(1, letter[0]) + ":"};
    if (slash == std::string_view::npos)
        return result;
    std::string_view rest = path.substr(slash + 1);
    if (rest.empty() || rest.front() == '/' || rest.back() == '/' ||
        rest.find("//") != std::string_view::npos)
        return std::nullopt;
    result.kind = MountPath::Kind::Item;
    result.remote += "\\" + platform::WindowsRelativeFromNative(rest);
    return result;
}

std::string MountNameOfRemote(std::string_view remoteName) {
    std::string name;
    name.reserve(remoteName.size());
    for (size_t i = 0; i < remoteName.size();) {
        if (remoteName.substr(i, kStandIn.size()) == kStandIn) {
            name += '\\';
            i += kStandIn.size();
        } else {
            name += remoteName[i++];
        }
    }
    return name;
}

std::string RemoteParent(const std::string& remote) {
    const auto parts = SplitParent(remote);
    return parts ? parts->first : std::string();
}

std::string RemoteLeaf(const std::string& remote) {
    const auto parts = SplitParent(remote);
    return parts ? parts->second : remote;
}

bool IsBelowRemote(const std::string& remote, const std::string& folder) {
    return remote.size() > folder.size() + 1 && remote.compare(0, folder.size(), folder) == 0 &&
           remote[folder.size()] == '\\';
}

} // namespace pontix::tools
