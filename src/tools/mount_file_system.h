#pragma once

#include "platform/file.h"
#include "platform/fuse_mount.h"
#include "tools/local_paths.h"
#include "tools/mount_remote.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pontix::tools {

// The mounted folder: each drive of the other PC is a folder named by its letter. A file is
// fetched whole into the cache folder when it is opened and read there; what a program
// writes goes into the cache and is sent whole when the file is closed, so the other PC sees
// the new file complete or not at all. A file whose sending failed stays in the cache, is
// shown in place of the other PC's, and is sent again at its next close.
//
// The cache folder must lie on a drive of this PC's drive table, since the local pontix
// copies from and into it by drive letter.
class MountFileSystem : public platform::MountHandler {
public:
    MountFileSystem(MountRemote& remote, const LocalPaths& local, std::string cacheFolder,
                    uint64_t cacheLimit, std::ostream& log);

    platform::MountError GetAttributes(const std::string& path,
                                       platform::MountAttributes& attributes) override;
    platform::MountError ListFolder(const std::string& path,
                                    std::vector<platform::MountFolderEntry>& entries) override;
    platform::MountError Open(const std::string& path, bool truncate, uint64_t& handle) override;
    platform::MountError Create(const std::string& path, uint64_t& handle) override;
    platform::MountError Read(uint64_t handle, char* buffer, size_t size, uint64_t offset,
                              size_t& done) override;
    platform::MountError Write(uint64_t handle, const char* buffer, size_t size,
                               uint64_t offset) override;
    platform::MountError Truncate(const std::string& path, const uint64_t* handle,
                                  uint64_t size) override;
    platform::MountError Flush(uint64_t handle) override;
    void Release(uint64_t handle) override;
    platform::MountError MakeFolder(const std::string& path) override;
    platform::MountError RemoveFolder(const std::string& path) override;
    platform::MountError RemoveFile(const std::string& path) override;
    platform::MountError Rename(const std::string& from, const std::string& to,
                                bool noReplace) override;
    platform::MountError ChangeMode(const std::string& path, unsigned mode) override;
    platform::MountError FreeSpace(const std::string& path, uint64_t& bytes) override;

    // The local copies of files whose sending failed (they stay in the cache folder).
    std::vector<std::string> UnsentFiles() const;

private:
    struct CachedFile {
        std::string remote;    // "C:\dir\name"
        std::string folder;    // its own folder in the cache
        std::string localFile; // the copy, named as on the other PC
        std::optional<platform::File> file;
        bool readOnly = false; // as the other PC listed it
        int handles = 0;
        bool unsent = false;  // written since it was last sent
        bool removed = false; // unlinked while open: never sent
    };
    using CachedPtr = std::shared_ptr<CachedFile>;

    // The remote path of an item of the mount; nothing for the root and the drives.
    std::optional<std::string> ItemPath(const std::string& path) const;
    CachedPtr Cached(const std::string& remote) const;
    CachedPtr ByHandle(uint64_t handle) const;
    // A new entry with an empty folder of its own in the cache.
    platform::MountError NewEntry(const std::string& remote, CachedPtr& entry);
    platform::MountError OpenLocal(CachedFile& entry, platform::CreateDisposition disposition);
    uint64_t AddHandle(const CachedPtr& entry);
    void Discard(const CachedPtr& entry);
    platform::MountError Send(CachedFile& entry);
    platform::MountError Resize(CachedFile& entry, uint64_t size);
    // NotEmpty when the other PC lists something in the folder or a file written here is
    // waiting in it.
    platform::MountError RequireEmptyFolder(const std::string& remote);

    MountRemote& m_remote;
    const LocalPaths& m_local;
    const std::string m_cacheFolder;
    const uint64_t m_cacheLimit;
    std::ostream& m_log;
    std::map<std::string, CachedPtr> m_files; // by remote path
    std::map<uint64_t, CachedPtr> m_handles;
    uint64_t m_nextHandle = 1;
    uint64_t m_nextFolder = 1;
};

} // namespace pontix::tools
