#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A folder of this PC whose contents a program of ours answers for (FUSE 3). This layer
// only turns the kernel's calls into the handler's and its answers into error numbers; the
// handler decides everything. Calls come one at a time, on the thread that runs the mount.
namespace pontix::platform {

// The outcomes a handler gives; each becomes the matching error number of the system.
enum class MountError {
    None,
    NotFound,     // ENOENT
    Exists,       // EEXIST
    NotEmpty,     // ENOTEMPTY
    IsFolder,     // EISDIR
    NotFolder,    // ENOTDIR
    Io,           // EIO: the link, the service or the other PC failed
    NoSpace,      // ENOSPC
    TooBig,       // EFBIG
    NotPermitted, // EPERM
    Denied,       // EACCES
    Invalid,      // EINVAL
    BadHandle,    // EBADF
};

struct MountAttributes {
    bool folder = false;
    bool readOnly = false;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0; // since 1970 UTC
    uint32_t modifiedNanoseconds = 0;
};

struct MountFolderEntry {
    std::string name;
    MountAttributes attributes;
};

// The permission bits the mount shows for an entry: folders 0755, files 0644, read-only
// files 0444.
unsigned ShownMode(const MountAttributes& attributes);

// Paths are the mount's own: "/" is the mount point, "/C/dir/name" below it.
class MountHandler {
public:
    virtual ~MountHandler() = default;

    virtual MountError GetAttributes(const std::string& path, MountAttributes& attributes) = 0;
    virtual MountError ListFolder(const std::string& path,
                                  std::vector<MountFolderEntry>& entries) = 0;
    // Opens an existing file; truncate empties it (an open with O_TRUNC).
    virtual MountError Open(const std::string& path, bool truncate, uint64_t& handle) = 0;
    virtual MountError Create(const std::string& path, uint64_t& handle) = 0;
    virtual MountError Read(uint64_t handle, char* buffer, size_t size, uint64_t offset,
                            size_t& done) = 0;
    virtual MountError Write(uint64_t handle, const char* buffer, size_t size, uint64_t offset) = 0;
    // Through the open file of handle when there is one (ftruncate), else the path's.
    virtual MountError Truncate(const std::string& path, const uint64_t* handle, uint64_t size) = 0;
    // A close of the file (each close of a descriptor); its error is the close's.
    virtual MountError Flush(uint64_t handle) = 0;
    // The last close: the handle is gone whatever happens.
    virtual void Release(uint64_t handle) = 0;
    virtual MountError MakeFolder(const std::string& path) = 0;
    virtual MountError RemoveFolder(const std::string& path) = 0;
    virtual MountError RemoveFile(const std::string& path) = 0;
    // noReplace: an existing target is an error (EEXIST) rather than replaced.
    virtual MountError Rename(const std::string& from, const std::string& to, bool noReplace) = 0;
    virtual MountError ChangeMode(const std::string& path, unsigned mode) = 0;
    // The bytes free for files at the path (0 where it is not known).
    virtual MountError FreeSpace(const std::string& path, uint64_t& bytes) = 0;
};

struct MountOptions {
    std::string mountPoint;
    std::string fileSystemName; // shown in the mount table
};

// Mounts, calls mounted once the folder shows the handler's contents, and answers the
// kernel until the folder is unmounted (fusermount3 -u) or a termination signal comes;
// then unmounts. False with a sentence in error when it could not mount.
bool RunMount(const MountOptions& options, MountHandler& handler,
              const std::function<void()>& mounted, std::string& error);

} // namespace pontix::platform
