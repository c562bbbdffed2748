#pragma once

#include "app/trace.h"
#include "platform/fuse_mount.h"
#include "tools/service_client.h"
#include "tools/service_replies.h"
#include "tools/service_requests.h"

#include <chrono>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pontix::tools {

using platform::MountError;

// The other PC as the mount sees it, through the service pipe of the local pontix: the
// drive list and folder listings, kept for a short time and forgotten when the mount
// changes them, the file operations, and whole-file copies in both directions. Whenever
// the link, pontix or the other PC is not there, the answer is Io at once.
class MountRemote {
public:
    // Failures are told on log, one line each, for the user who mounted.
    MountRemote(ServiceClient& client, Trace& trace, std::ostream& log,
                std::chrono::milliseconds listingLife);

    // Drive letters of the other PC ("C", "D").
    MountError Drives(std::vector<std::string>& letters);
    // The items of a folder ("C:" or "C:\dir").
    MountError Folder(const std::string& folder, const std::vector<RemoteItem>*& items);
    // One item, found by its exact name in its folder's listing.
    MountError Find(const std::string& path, RemoteItem& item);
    // The free bytes of a drive ("C:") as its listing gives them; 0 when it gives none.
    MountError FreeSpace(const std::string& drive, uint64_t& bytes);
    // Whether the folder exists: a drive of the other PC or a folder item.
    MountError RequireFolder(const std::string& folder);

    void Forget(const std::string& folder) { m_folders.erase(folder); }
    // The listings of a folder and of every folder below it.
    void ForgetBelow(const std::string& folder);

    // Copies the remote file whole into a local folder (the Windows form of a folder of
    // this PC); the file arrives there under its name.
    MountError Fetch(const std::string& path, const RemoteItem& item,
                     const std::string& localFolder);
    // Copies a local file (Windows form) whole to a remote path, replacing a file there; the
    // local file carries the path's name.
    MountError Upload(const std::string& localFile, const ItemProperties& properties,
                      const std::string& path);

    // Each gives refused when the other PC is on line and says no. The kept listings follow
    // each change.
    MountError MakeFolder(const std::string& path, MountError refused);
    MountError Delete(const std::string& path, bool folder, MountError refused);
    // item: what the listing said of from.
    MountError Rename(const std::string& from, const std::string& to, const RemoteItem& item,
                      MountError refused);

private:
    struct Cached {
        std::chrono::steady_clock::time_point at;
        std::vector<RemoteItem> items;
        std::optional<uint64_t> freeSpace;
    };
    bool Fresh(const Cached& cached) const;
    // Keeps a kept listing of folder in step with a change the mount made there: the item
    // of that name goes, and item (when given) takes its place.
    void Note(const std::string& folder, const std::string& name, const RemoteItem* item);
    // False (and told) when pontix does not answer or the other PC is not on line.
    bool Online();
    MountError Operation(const std::string& request, MountError refused);
    MountError Copy(CopyJob job);

    ServiceClient& m_client;
    Trace& m_trace;
    std::ostream& m_log;
    const std::chrono::milliseconds m_listingLife;
    std::map<std::string, Cached> m_folders;
    Cached m_drives;
    bool m_drivesKnown = false;
    std::string m_problem; // why the other PC was last out of reach; empty while it is not
};

} // namespace pontix::tools
