#pragma once

#include "hosts/host_items.h"
#include "platform/file_attributes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {

class HostTexts;
class Trace;
class UserInteraction;
namespace platform {
class SmbClient;
}

// The Windows network as the local explorer browses it: the workgroups, the computers of one,
// the disk shares of one computer and the folders of a share (the Windows form
// "\\server\share\dir"), with the logon to a place that refuses this user. Without the network
// library every listing is empty and says nothing. The calls wait on the network (bounded by
// its time-out), so they run on worker threads only.
class NetworkAccess {
public:
    // `client` is null where the network library is missing.
    NetworkAccess(platform::SmbClient* client, UserInteraction& ui, const HostTexts& texts,
                  Trace& trace);

    bool Available() const { return m_client != nullptr; }
    // The network library's client; null without it.
    platform::SmbClient* Client() const { return m_client; }

    // The workgroups and domains; a failure is shown and gives an empty list. Where no browse
    // service answers the list is empty without a message.
    std::vector<CNetItem> GetServerList();
    // The computers of workgroup `name` (`comment` is its entry's comment, its master browser).
    // An unreachable workgroup gives one entry "\\name" with the comment "Local Host".
    std::vector<CNetItem> GetShareList(const std::string& comment, const std::string& name);
    // The disk shares of a computer ("\\server", the backslashes may be left out): name and
    // remark. `status` starts at 1; a server that is not there gives no list with status 1, a
    // failure that was shown no list with status 0, a refused logon no list with status -1.
    NetList GetShareFolders(const std::string& sharePath, int& status);
    // 1 connected, 0 not a network path, -1 the person cancelled the logon.
    int ConnectWithLogon(const std::string& path);

    // The size, times and attributes of a share's item ("\\server\share\dir\name") for a
    // copy of a client program, which cannot read the share itself. A share that refuses this
    // user asks for a logon first (the logon stays for the copy). Nothing when the item cannot
    // be reached; the copy then fails with the reason.
    std::optional<platform::FileInfo> ShareItemInfo(const std::string& uncPath);

    // The folders and files of a share's folder, in the order of every listing. A refused
    // folder asks for a logon first; a failure is shown when `showErrors` is set.
    FileList ListFolder(const std::string& uncFolder, bool showErrors);

private:
    platform::SmbClient* m_client;
    UserInteraction& m_ui;
    const HostTexts& m_texts;
    Trace& m_trace;
};

// True for the Windows form of a network place ("\\server\share").
bool IsUncPath(std::string_view path);

} // namespace pontix
