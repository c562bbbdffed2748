#include "tools/mount_file_system.h"

#include "platform/file_times.h"
#include "platform/folders.h"
#include "platform/volume_info.h"
#include "platform/win32_error.h"
#include "tools/mount_paths.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace pontix::tools {

using platform::MountAttributes;
using platform::MountFolderEntry;

namespace {

constexpr uint32_t kFolderAttribute = 0x10;
constexpr uint32_t kReadOnlyAttribute = 0x1;

MountAttributes AttributesOf(const RemoteItem& item) {
    MountAttributes attributes;
    attributes.folder = item.folder || (item.attributes & kFolderAttribute) != 0;
    attributes.readOnly = !attributes.folder && (item.attributes & kReadOnlyAttribute) != 0;
    attributes.size = attributes.folder ? 0 : item.size;
    // Listings give local times.
    platform::UnixFromFileTime(platform::FileTimeFromLocalFileTime(item.lastWrite),
                               attributes.modifiedSeconds, attributes.modifiedNanoseconds);
    return attributes;
}

MountAttributes FolderAttributes() {
    MountAttributes attributes;
    attributes.folder = true;
    return attributes;
}

MountError WriteError() {
    return platform::LastError() == platform::win32::kDiskFull ? MountError::NoSpace
                                                               : MountError::Io;
}

} // namespace

MountFileSystem::MountFileSystem(MountRemote& remote, const LocalPaths& local,
                                 std::string cacheFolder, uint64_t cacheLimit, std::ostream& log)
    : m_remote(remote), m_local(local), m_cacheFolder(std::move(cacheFolder)),
      m_cacheLimit(cacheLimit), m_log(log) {}

std::optional<std::string> MountFileSystem::ItemPath(const std::string& path) const {
    const auto parsed = ParseMountPath(path);
    if (!parsed || parsed->kind != MountPath::Kind::Item)
        return std::nullopt;
    return parsed->remote;
}

MountFileSystem::CachedPtr MountFileSystem::Cached(const std::string& remote) const {
    const auto found = m_files.find(remote);
    return found == m_files.end() ? nullptr : found->second;
}

MountFileSystem::CachedPtr MountFileSystem::ByHandle(uint64_t handle) const {
    const auto found = m_handles.find(handle);
    return found == m_handles.end() ? nullptr : found->second;
}

MountError MountFileSystem::NewEntry(const std::string& remote, CachedPtr& entry) {
    entry = std::make_shared<CachedFile>();
    entry->remote = remote;
    entry->folder = m_cacheFolder + "/" + std::to_string(m_nextFolder++);
    entry->localFile = entry->folder + "/" + MountNameOfRemote(RemoteLeaf(remote));
    if (!platform::CreateFolderPath(entry->folder, 0700)) {
        m_log << "pontixctl mount: cannot make the cache folder " << entry->folder << ": "
              << platform::SystemErrorText(platform::LastError()) << std::endl;
        return MountError::Io;
    }
    return MountError::None;
}

MountError MountFileSystem::OpenLocal(CachedFile& entry, platform::CreateDisposition disposition) {
    entry.file =
        platform::File::Open(entry.localFile, platform::FileAccess::ReadWrite, disposition);
    if (entry.file)
        return MountError::None;
    m_log << "pontixctl mount: cannot open the cached copy " << entry.localFile << ": "
          << platform::SystemErrorText(platform::LastError()) << std::endl;
    return MountError::Io;
}

uint64_t MountFileSystem::AddHandle(const CachedPtr& entry) {
    const uint64_t handle = m_nextHandle++;
    m_handles[handle] = entry;
    ++entry->handles;
    return handle;
}

void MountFileSystem::Discard(const CachedPtr& entry) {
    const auto found = m_files.find(entry->remote);
    if (found != m_files.end() && found->second == entry)
        m_files.erase(found);
    if (entry->handles > 0) {
        entry->removed = true; // its folder goes with the last close
        return;
    }
    entry->file.reset();
    std::error_code ignored;
    std::filesystem::remove_all(entry->folder, ignored);
}

MountError MountFileSystem::Send(CachedFile& entry) {
    std::string error;
    const auto windowsFile = m_local.ToWindows(entry.localFile, error);
    if (!windowsFile) {
        m_log << "pontixctl mount: " << error << std::endl;
        return MountError::Io;
    }
    const auto properties = m_local.Properties(*windowsFile);
    if (!properties)
        return MountError::Io;
    const MountError sent = m_remote.Upload(*windowsFile, *properties, entry.remote);
    if (sent == MountError::None)
        entry.unsent = false;
    else
        m_log << "pontixctl mount: " << entry.remote << " was not sent; the written copy stays in "
              << entry.localFile << std::endl;
    return sent;
}

MountError MountFileSystem::Resize(CachedFile& entry, uint64_t size) {
    if (size > m_cacheLimit)
        return MountError::TooBig;
    if (!entry.file || !entry.file->SetSize(size))
        return WriteError();
    entry.unsent = true;
    return MountError::None;
}

MountError MountFileSystem::RequireEmptyFolder(const std::string& remote) {
    const std::vector<RemoteItem>* items = nullptr;
    const MountError error = m_remote.Folder(remote, items);
    if (error != MountError::None)
        return error;
    if (!items->empty())
        return MountError::NotEmpty;
    for (const auto& [cached, entry] : m_files)
        if (IsBelowRemote(cached, remote))
            return MountError::NotEmpty;
    return MountError::None;
}

MountError MountFileSystem::GetAttributes(const std::string& path, MountAttributes& attributes) {
    const auto parsed = ParseMountPath(path);
    if (!parsed)
        return MountError::NotFound;
    if (parsed->kind != MountPath::Kind::Item) {
        if (parsed->kind == MountPath::Kind::Drive) {
            const MountError error = m_remote.RequireFolder(parsed->remote);
            if (error != MountError::None)
                return error;
        }
        attributes = FolderAttributes();
        return MountError::None;
    }
    if (const CachedPtr entry = Cached(parsed->remote)) {
        std::optional<platform::FileInfo> info;
        if (entry->file) {
            info = entry->file->Info();
        } else if (auto file = platform::File::Open(entry->localFile, platform::FileAccess::Read,
                                                    platform::CreateDisposition::OpenExisting)) {
            info = file->Info();
        }
        if (!info)
            return MountError::Io;
        attributes = MountAttributes{};
        attributes.readOnly = entry->readOnly;
        attributes.size = info->size;
        platform::UnixFromFileTime(info->lastWrite, attributes.modifiedSeconds,
                                   attributes.modifiedNanoseconds);
        return MountError::None;
    }
    RemoteItem item;
    const MountError error = m_remote.Find(parsed->remote, item);
    if (error == MountError::None)
        attributes = AttributesOf(item);
    return error;
}

MountError MountFileSystem::ListFolder(const std::string& path,
                                       std::vector<MountFolderEntry>& entries) {
    const auto parsed = ParseMountPath(path);
    if (!parsed)
        return MountError::NotFound;
    entries.clear();
    if (parsed->kind == MountPath::Kind::Root) {
        std::vector<std::string> letters;
        const MountError error = m_remote.Drives(letters);
        if (error != MountError::None)
            return error;
        for (const std::string& letter : letters)
            entries.push_back({letter, FolderAttributes()});
        return MountError::None;
    }
    const std::vector<RemoteItem>* items = nullptr;
    const MountError error = m_remote.Folder(parsed->remote, items);
    if (error != MountError::None)
        return error;
    std::map<std::string, size_t> listed;
    for (const RemoteItem& item : *items) {
        listed[item.name] = entries.size();
        entries.push_back({MountNameOfRemote(item.name), AttributesOf(item)});
    }
    // Files written here that the other PC does not have yet, or has in an older form.
    for (const auto& [remote, entry] : m_files) {
        if (RemoteParent(remote) != parsed->remote)
            continue;
        MountAttributes attributes;
        if (GetAttributes(path + "/" + MountNameOfRemote(RemoteLeaf(remote)), attributes) !=
            MountError::None)
            continue;
        const auto found = listed.find(RemoteLeaf(remote));
        if (found != listed.end())
            entries[found->second].attributes = attributes;
        else
            entries.push_back({MountNameOfRemote(RemoteLeaf(remote)), attributes});
    }
    return MountError::None;
}

MountError MountFileSystem::Open(const std::string& path, bool truncate, uint64_t& handle) {
    const auto remote = ItemPath(path);
    if (!remote)
        return MountError::IsFolder;
    CachedPtr entry = Cached(*remote);
    if (entry) {
        if (!entry->file) {
            const MountError error = OpenLocal(*entry, platform::CreateDisposition::OpenExisting);
            if (error != MountError::None)
                return error;
        }
        if (truncate) {
            const MountError error = Resize(*entry, 0);
            if (error != MountError::None)
                return error;
        }
        handle = AddHandle(entry);
        return MountError::None;
    }

    RemoteItem item;
    MountError error = m_remote.Find(*remote, item);
    if (error != MountError::None)
        return error;
    if (AttributesOf(item).folder)
        return MountError::IsFolder;
    if (!truncate) {
        // Fetched whole: refused at once when it cannot fit, rather than filling the disk.
        if (item.size > m_cacheLimit) {
            m_log << "pontixctl mount: " << *remote << " is larger than the cache limit"
                  << std::endl;
            return MountError::TooBig;
        }
        const auto space = platform::FreeSpaceOf(m_cacheFolder);
        if (space && item.size > space->freeToCaller) {
            m_log << "pontixctl mount: no room in the cache folder for " << *remote << std::endl;
            return MountError::NoSpace;
        }
    }
    error = NewEntry(*remote, entry);
    if (error == MountError::None) {
        entry->readOnly = AttributesOf(item).readOnly;
        if (truncate) {
            error = OpenLocal(*entry, platform::CreateDisposition::CreateAlways);
            entry->unsent = true;
        } else {
            std::string why;
            const auto localFolder = m_local.ToWindows(entry->folder, why);
            error = localFolder ? m_remote.Fetch(*remote, item, *localFolder) : MountError::Io;
            if (error == MountError::None) {
                // The copy arrives with the other PC's read-only bit; the mode the mount shows
                // decides what programs may do, and the copy stays writable for them.
                std::error_code ignored;
                std::filesystem::permissions(entry->localFile, std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, ignored);
                error = OpenLocal(*entry, platform::CreateDisposition::OpenExisting);
            }
        }
    }
    if (error != MountError::None) {
        Discard(entry);
        return error;
    }
    m_files[*remote] = entry;
    handle = AddHandle(entry);
    return MountError::None;
}

MountError MountFileSystem::Create(const std::string& path, uint64_t& handle) {
    const auto remote = ItemPath(path);
    if (!remote)
        return MountError::Exists;
    if (Cached(*remote))
        return MountError::Exists;
    MountError error = m_remote.RequireFolder(RemoteParent(*remote));
    if (error != MountError::None)
        return error;
    CachedPtr entry;
    error = NewEntry(*remote, entry);
    if (error == MountError::None)
        error = OpenLocal(*entry, platform::CreateDisposition::CreateAlways);
    if (error != MountError::None) {
        Discard(entry);
        return error;
    }
    // Sent at its close even when nothing is written: an empty file appears.
    entry->unsent = true;
    m_files[*remote] = entry;
    handle = AddHandle(entry);
    return MountError::None;
}

MountError MountFileSystem::Read(uint64_t handle, char* buffer, size_t size, uint64_t offset,
                                 size_t& done) {
    const CachedPtr entry = ByHandle(handle);
    if (!entry || !entry->file)
        return MountError::BadHandle;
    if (!entry->file->Seek(static_cast<int64_t>(offset), platform::SeekOrigin::Begin) ||
        !entry->file->Read(buffer, size, done))
        return MountError::Io;
    return MountError::None;
}

MountError MountFileSystem::Write(uint64_t handle, const char* buffer, size_t size,
                                  uint64_t offset) {
    const CachedPtr entry = ByHandle(handle);
    if (!entry || !entry->file)
        return MountError::BadHandle;
    if (offset + size > m_cacheLimit)
        return MountError::TooBig;
    if (!entry->file->Seek(static_cast<int64_t>(offset), platform::SeekOrigin::Begin) ||
        !entry->file->Write(buffer, size))
        return WriteError();
    entry->unsent = true;
    return MountError::None;
}

MountError MountFileSystem::Truncate(const std::string& path, const uint64_t* handle,
                                     uint64_t size) {
    if (handle != nullptr) {
        const CachedPtr entry = ByHandle(*handle);
        return entry ? Resize(*entry, size) : MountError::BadHandle;
    }
    // A file that no program holds open: opened, cut, sent and closed again.
    uint64_t own = 0;
    MountError error = Open(path, size == 0, own);
    if (error != MountError::None)
        return error;
    error = Resize(*ByHandle(own), size);
    if (error == MountError::None)
        error = Flush(own);
    Release(own);
    return error;
}

MountError MountFileSystem::Flush(uint64_t handle) {
    const CachedPtr entry = ByHandle(handle);
    if (!entry)
        return MountError::BadHandle;
    if (entry->removed || !entry->unsent)
        return MountError::None;
    return Send(*entry);
}

void MountFileSystem::Release(uint64_t handle) {
    const auto found = m_handles.find(handle);
    if (found == m_handles.end())
        return;
    const CachedPtr entry = found->second;
    m_handles.erase(found);
    if (--entry->handles > 0)
        return;
    entry->file.reset();
    if (entry->unsent && !entry->removed)
        return; // kept for the next close to send
    Discard(entry);
}

MountError MountFileSystem::MakeFolder(const std::string& path) {
    const auto remote = ItemPath(path);
    if (!remote || Cached(*remote))
        return MountError::Exists;
    MountError error = m_remote.RequireFolder(RemoteParent(*remote));
    if (error != MountError::None)
        return error;
    RemoteItem item;
    error = m_remote.Find(*remote, item);
    if (error == MountError::None)
        return MountError::Exists;
    if (error != MountError::NotFound)
        return error;
    return m_remote.MakeFolder(*remote, MountError::Denied);
}

MountError MountFileSystem::RemoveFolder(const std::string& path) {
    const auto remote = ItemPath(path);
    if (!remote)
        return MountError::Denied; // the drives themselves stay
    RemoteItem item;
    MountError error = m_remote.Find(*remote, item);
    if (error != MountError::None)
        return error;
    if (!AttributesOf(item).folder)
        return MountError::NotFolder;
    error = RequireEmptyFolder(*remote);
    if (error != MountError::None)
        return error;
    return m_remote.Delete(*remote, true, MountError::Denied);
}

MountError MountFileSystem::RemoveFile(const std::string& path) {
    const auto remote = ItemPath(path);
    if (!remote)
        return MountError::IsFolder;
    const CachedPtr entry = Cached(*remote);
    RemoteItem item;
    MountError error = m_remote.Find(*remote, item);
    if (error == MountError::NotFound && entry) {
        Discard(entry); // written here only, never sent
        return MountError::None;
    }
    if (error != MountError::None)
        return error;
    if (AttributesOf(item).folder)
        return MountError::IsFolder;
    error = m_remote.Delete(*remote, false, MountError::Denied);
    if (error == MountError::None && entry)
        Discard(entry);
    return error;
}

MountError MountFileSystem::Rename(const std::string& from, const std::string& to, bool noReplace) {
    const auto source = ItemPath(from);
    const auto target = ItemPath(to);
    if (!source || !target)
        return MountError::Denied; // drives are not renamed
    if (*source == *target)
        return MountError::None;
    // A file written here goes over first, so that the other PC renames the new content.
    if (const CachedPtr entry = Cached(*source); entry && entry->unsent) {
        const MountError error = Send(*entry);
        if (error != MountError::None)
            return error;
    }
    RemoteItem item;
    MountError error = m_remote.Find(*source, item);
    if (error != MountError::None)
        return error;
    const bool folder = AttributesOf(item).folder;
    if (folder && IsBelowRemote(*target, *source))
        return MountError::Invalid;
    error = m_remote.RequireFolder(RemoteParent(*target));
    if (error != MountError::None)
        return error;

    RemoteItem existing;
    error = m_remote.Find(*target, existing);
    if (error == MountError::None) {
        if (noReplace)
            return MountError::Exists;
        const bool targetFolder = AttributesOf(existing).folder;
        if (targetFolder != folder)
            return targetFolder ? MountError::IsFolder : MountError::NotFolder;
        if (targetFolder && (error = RequireEmptyFolder(*target)) != MountError::None)
            return error;
        // Replaced as rename(2) replaces; the other PC renames only onto a free name.
        error = m_remote.Delete(*target, targetFolder, MountError::Denied);
        if (error != MountError::None)
            return error;
    } else if (error != MountError::NotFound) {
        return error;
    } else if (noReplace && Cached(*target)) {
        return MountError::Exists;
    }
    if (const CachedPtr replaced = Cached(*target))
        Discard(replaced);

    error = m_remote.Rename(*source, *target, item, MountError::Denied);
    if (error != MountError::None)
        return error;
    // Open and unsent files below or at the old name follow it; the copy is renamed too,
    // since a file is sent under its copy's name.
    std::vector<CachedPtr> moved;
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->first == *source || IsBelowRemote(it->first, *source)) {
            moved.push_back(it->second);
            it = m_files.erase(it);
        } else {
            ++it;
        }
    }
    for (const CachedPtr& entry : moved) {
        entry->remote = *target + entry->remote.substr(source->size());
        const std::string localFile =
            entry->folder + "/" + MountNameOfRemote(RemoteLeaf(entry->remote));
        if (localFile != entry->localFile) {
            std::error_code failed;
            std::filesystem::rename(entry->localFile, localFile, failed);
            if (!failed)
                entry->localFile = localFile;
        }
        m_files[entry->remote] = entry;
    }
    return MountError::None;
}

MountError MountFileSystem::ChangeMode(const std::string& path, unsigned mode) {
    MountAttributes attributes;
    const MountError error = GetAttributes(path, attributes);
    if (error != MountError::None)
        return error;
    // The other PC's permissions cannot be set from here; only the mode shown is accepted.
    return mode == platform::ShownMode(attributes) ? MountError::None : MountError::NotPermitted;
}

MountError MountFileSystem::FreeSpace(const std::string& path, uint64_t& bytes) {
    const auto parsed = ParseMountPath(path);
    if (!parsed)
        return MountError::NotFound;
    bytes = 0;
    if (parsed->kind == MountPath::Kind::Root)
        return MountError::None; // the drives differ; each tells its own
    return m_remote.FreeSpace(parsed->remote.substr(0, 2), bytes);
}

std::vector<std::string> MountFileSystem::UnsentFiles() const {
    std::vector<std::string> files;
    for (const auto& [remote, entry] : m_files)
        if (entry->unsent && !entry->removed)
            files.push_back(entry->localFile + " (for " + remote + ")");
    return files;
}

} // namespace pontix::tools
