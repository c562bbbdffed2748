#include "tools/mount_remote.h"

#include "platform/file_times.h"
#include "tools/copy_session.h"
#include "tools/mount_paths.h"
#include "tools/service_vocabulary.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

namespace pontix::tools {

namespace {

constexpr int kCopyPollMs = 5;
constexpr uint32_t kFolderAttribute = 0x10;

// Copies for the mount ask nothing: the program that wrote a file means to replace the
// other PC's file, and a fetch goes into a folder of its own, where nothing is replaced.
class MountCopyObserver : public CopyObserver {
public:
    void Progress(const ProgressNotice& /*notice*/) override {}
    ReplaceAnswer AskReplace(const std::string& /*message*/, bool /*severalItems*/) override {
        return ReplaceAnswer::Yes;
    }
    void Message(const std::string& /*title*/, const std::string& /*text*/,
                 bool /*error*/) override {
        // The copy's outcome carries pontix's error text, which the mount tells.
    }
};

} // namespace

MountRemote::MountRemote(ServiceClient& client, Trace& trace, std::ostream& log,
                         std::chrono::milliseconds listingLife)
    : m_client(client), m_trace(trace), m_log(log), m_listingLife(listingLife) {}

bool MountRemote::Fresh(const Cached& cached) const {
    return std::chrono::steady_clock::now() - cached.at < m_listingLife;
}

bool MountRemote::Online() {
    std::string problem;
    if (const auto reply = m_client.Request(CommandRequest(vocab::kConnectionStatus))) {
        const ConnectionStatus status = ParseConnectionStatus(*reply);
        if (!status.deviceOn)
            problem = "the bridge is not connected to the other PC";
        else if (!status.remoteOn)
            problem = "the other PC is not on line";
    } else {
        problem = m_client.LastError();
    }
    // Told once when it begins, not at every call a program makes meanwhile.
    if (!problem.empty() && problem != m_problem)
        m_log << "pontixctl mount: " << problem << std::endl;
    else if (problem.empty() && !m_problem.empty())
        m_log << "pontixctl mount: the other PC is on line again" << std::endl;
    m_problem = problem;
    return problem.empty();
}

MountError MountRemote::Drives(std::vector<std::string>& letters) {
    if (!m_drivesKnown || !Fresh(m_drives)) {
        m_drivesKnown = false;
        if (!Online())
            return MountError::Io;
        const auto reply = m_client.Request(CommandRequest(vocab::kDriveList));
        if (!reply)
            return MountError::Io;
        const DriveList list = ParseDriveList(*reply);
        if (!list.success)
            return MountError::Io;
        m_drives.items.clear();
        for (const RemoteDrive& drive : list.drives) {
            RemoteItem item;
            item.name = drive.name;
            item.folder = true;
            m_drives.items.push_back(item);
        }
        m_drives.at = std::chrono::steady_clock::now();
        m_drivesKnown = true;
    }
    letters.clear();
    for (const RemoteItem& drive : m_drives.items)
        if (drive.name.size() == 2 && drive.name[1] == ':' && drive.name[0] >= 'A' &&
            drive.name[0] <= 'Z')
            letters.push_back(drive.name.substr(0, 1));
    return MountError::None;
}

MountError MountRemote::Folder(const std::string& folder, const std::vector<RemoteItem>*& items) {
    auto found = m_folders.find(folder);
    if (found == m_folders.end() || !Fresh(found->second)) {
        if (found != m_folders.end())
            m_folders.erase(found);
        if (!Online())
            return MountError::Io;
        const auto reply = m_client.Request(PathRequest(vocab::kFileList, folder));
        if (!reply)
            return MountError::Io;
        Listing listing = ParseListing(*reply);
        if (!listing.success) {
            // The other PC answers the same for a folder that is not there and one that
            // cannot be read; the mount asks for folders it has seen listed.
            return Online() ? MountError::NotFound : MountError::Io;
        }
        found = m_folders
                    .emplace(folder, Cached{std::chrono::steady_clock::now(),
                                            std::move(listing.items), listing.freeSpace})
                    .first;
    }
    items = &found->second.items;
    return MountError::None;
}

MountError MountRemote::FreeSpace(const std::string& drive, uint64_t& bytes) {
    const std::vector<RemoteItem>* items = nullptr;
    const MountError error = Folder(drive, items);
    if (error == MountError::None)
        bytes = m_folders.at(drive).freeSpace.value_or(0);
    return error;
}

MountError MountRemote::Find(const std::string& path, RemoteItem& item) {
    const std::vector<RemoteItem>* items = nullptr;
    const MountError error = Folder(RemoteParent(path), items);
    if (error != MountError::None)
        return error;
    const std::string leaf = RemoteLeaf(path);
    for (const RemoteItem& candidate : *items) {
        if (candidate.name == leaf) {
            item = candidate;
            return MountError::None;
        }
    }
    return MountError::NotFound;
}

MountError MountRemote::RequireFolder(const std::string& folder) {
    if (RemoteParent(folder).empty()) {
        std::vector<std::string> letters;
        const MountError error = Drives(letters);
        if (error != MountError::None)
            return error;
        for (const std::string& letter : letters)
            if (folder == letter + ":")
                return MountError::None;
        return MountError::NotFound;
    }
    RemoteItem item;
    const MountError error = Find(folder, item);
    if (error != MountError::None)
        return error;
    return item.folder ? MountError::None : MountError::NotFolder;
}

MountError MountRemote::Copy(CopyJob job) {
    if (!Online())
        return MountError::Io;
    const bool upload = job.direction == CopyDirection::Upload;
    const std::string what =
        upload ? job.items.front().path + " to " + job.destination : job.items.front().path;
    MountCopyObserver observer;
    // Short waits between looks at the job: a program waits for each file it closes, and a
    // small file is done in a few milliseconds.
    CopySession session(m_client, m_trace, observer, [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, kCopyPollMs)));
        return false;
    });
    const CopyOutcome outcome = session.Run(std::move(job));
    if (outcome.success)
        return MountError::None;
    m_log << "pontixctl mount: " << (upload ? "sending " : "fetching ") << what << ": "
          << outcome.error << std::endl;
    return MountError::Io;
}

MountError MountRemote::Fetch(const std::string& path, const RemoteItem& item,
                              const std::string& localFolder) {
    CopyJob job;
    job.direction = CopyDirection::Download;
    job.items.push_back({path, PropertiesOf(item)});
    job.destination = localFolder;
    return Copy(std::move(job));
}

MountError MountRemote::Upload(const std::string& localFile, const ItemProperties& properties,
                               const std::string& path) {
    const std::string folder = RemoteParent(path);
    CopyJob job;
    job.direction = CopyDirection::Upload;
    job.items.push_back({localFile, properties});
    job.destination = folder;
    const MountError error = Copy(std::move(job));
    if (error != MountError::None) {
        Forget(folder);
        return error;
    }
    RemoteItem sent;
    sent.name = RemoteLeaf(path);
    sent.attributes = properties.attributes;
    sent.size = properties.size;
    sent.creation = properties.creation;
    sent.lastAccess = properties.lastAccess;
    sent.lastWrite = properties.lastWrite;
    Note(folder, sent.name, &sent);
    return MountError::None;
}

void MountRemote::Note(const std::string& folder, const std::string& name, const RemoteItem* item) {
    const auto found = m_folders.find(folder);
    if (found == m_folders.end())
        return;
    std::vector<RemoteItem>& items = found->second.items;
    std::erase_if(items, [&](const RemoteItem& listed) { return listed.name == name; });
    if (item != nullptr)
        items.push_back(*item);
}

MountError MountRemote::Operation(const std::string& request, MountError refused) {
    if (!Online())
        return MountError::Io;
    const auto reply = m_client.Request(request);
    if (!reply)
        return MountError::Io;
    const OperationResult result = ParseOperationResult(*reply);
    if (result.success)
        return MountError::None;
    if (!Online())
        return MountError::Io;
    if (!result.errorText.empty())
        m_log << "pontixctl mount: " << result.errorText << std::endl;
    return refused;
}

MountError MountRemote::MakeFolder(const std::string& path, MountError refused) {
    const MountError error = Operation(PathRequest(vocab::kCreateFolder, path), refused);
    if (error != MountError::None) {
        Forget(RemoteParent(path));
        return error;
    }
    RemoteItem made;
    made.name = RemoteLeaf(path);
    made.folder = true;
    made.attributes = kFolderAttribute;
    made.lastWrite = platform::LocalFileTimeFromFileTime(platform::CurrentFileTime());
    made.creation = made.lastAccess = made.lastWrite;
    Note(RemoteParent(path), made.name, &made);
    // Known to be empty: a copy into it need not list it first.
    m_folders[path] = Cached{std::chrono::steady_clock::now(), {}, std::nullopt};
    return MountError::None;
}

MountError MountRemote::Delete(const std::string& path, bool folder, MountError refused) {
    const MountError error =
        Operation(PathRequest(folder ? vocab::kDeleteFolder : vocab::kDeleteFile, path), refused);
    if (error == MountError::None)
        Note(RemoteParent(path), RemoteLeaf(path), nullptr);
    else
        Forget(RemoteParent(path));
    if (folder)
        ForgetBelow(path);
    return error;
}

MountError MountRemote::Rename(const std::string& from, const std::string& to,
                               const RemoteItem& item, MountError refused) {
    const MountError error = Operation(RenameRequest(from, to), refused);
    if (error != MountError::None) {
        Forget(RemoteParent(from));
        Forget(RemoteParent(to));
        return error;
    }
    Note(RemoteParent(from), RemoteLeaf(from), nullptr);
    RemoteItem moved = item;
    moved.name = RemoteLeaf(to);
    Note(RemoteParent(to), moved.name, &moved);
    // A renamed folder takes its sub-folders' listings with it.
    ForgetBelow(from);
    return MountError::None;
}

void MountRemote::ForgetBelow(const std::string& folder) {
    std::erase_if(m_folders, [&](const auto& cached) {
        return cached.first == folder || IsBelowRemote(cached.first, folder);
    });
}

} // namespace pontix::tools
