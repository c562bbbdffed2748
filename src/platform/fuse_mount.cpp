#define FUSE_USE_VERSION 35
#include "platform/fuse_mount.h"

#include <cerrno>
#include <cstring>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

int Errno(MountError error) {
    switch (error) {
    case MountError::None:
        return 0;
    case MountError::NotFound:
        return ENOENT;
    case MountError::Exists:
        return EEXIST;
    case MountError::NotEmpty:
        return ENOTEMPTY;
    case MountError::IsFolder:
        return EISDIR;
    case MountError::NotFolder:
        return ENOTDIR;
    case MountError::Io:
        return EIO;
    case MountError::NoSpace:
        return ENOSPC;
    case MountError::TooBig:
        return EFBIG;
    case MountError::NotPermitted:
        return EPERM;
    case MountError::Denied:
        return EACCES;
    case MountError::Invalid:
        return EINVAL;
    case MountError::BadHandle:
        return EBADF;
    }
    return EIO;
}

int Result(MountError error) {
    return -Errno(error);
}

MountHandler& Handler() {
    return *static_cast<MountHandler*>(fuse_get_context()->private_data);
}

void FillStat(const MountAttributes& attributes, struct stat& st) {
    std::memset(&st, 0, sizeof st);
    st.st_mode = (attributes.folder ? S_IFDIR : S_IFREG) | ShownMode(attributes);
    // One link for folders tells tree walkers (find) that the count says nothing about
    // the sub-folders, which the other PC's listings do not count.
    st.st_nlink = 1;
    st.st_size = static_cast<off_t>(attributes.size);
    st.st_blksize = 65536;
    st.st_blocks = static_cast<blkcnt_t>((attributes.size + 511) / 512);
    st.st_uid = fuse_get_context()->uid;
    st.st_gid = fuse_get_context()->gid;
    st.st_mtim.tv_sec = attributes.modifiedSeconds;
    st.st_mtim.tv_nsec = attributes.modifiedNanoseconds;
    st.st_atim = st.st_mtim;
    st.st_ctim = st.st_mtim;
}

void* Init(struct fuse_conn_info* connection, struct fuse_config* config) {
    // An open with O_TRUNC comes as one call: the file is emptied in the cache and sent whole
    // on close, never first sent empty.
    if (connection->capable & FUSE_CAP_ATOMIC_O_TRUNC)
        connection->want |= FUSE_CAP_ATOMIC_O_TRUNC;
    // The handler caches listings itself and knows its own changes; the kernel asks each time.
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    // An open file that is removed goes at once, not renamed to a hidden name on the other PC.
    config->hard_remove = 1;
    config->use_ino = 0;
    return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* st, struct fuse_file_info* /*fi*/) {
    MountAttributes attributes;
    const MountError error = Handler().GetAttributes(path, attributes);
    if (error == MountError::None)
        FillStat(attributes, *st);
    return Result(error);
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/,
            struct fuse_file_info* /*fi*/, enum fuse_readdir_flags /*flags*/) {
    std::vector<MountFolderEntry> entries;
    const MountError error = Handler().ListFolder(path, entries);
    if (error != MountError::None)
        return Result(error);
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    for (const MountFolderEntry& entry : entries) {
        struct stat st;
        FillStat(entry.attributes, st);
        if (fill(buffer, entry.name.c_str(), &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    }
    return 0;
}

int Open(const char* path, struct fuse_file_info* fi) {
    uint64_t handle = 0;
    const MountError error = Handler().Open(path, (fi->flags & O_TRUNC) != 0, handle);
    if (error == MountError::None)
        fi->fh = handle;
    return Result(error);
}

int Create(const char* path, mode_t /*mode*/, struct fuse_file_info* fi) {
    uint64_t handle = 0;
    const MountError error = Handler().Create(path, handle);
    if (error == MountError::None)
        fi->fh = handle;
    return Result(error);
}

int Read(const char* /*path*/, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    size_t done = 0;
    const MountError error =
        Handler().Read(fi->fh, buffer, size, static_cast<uint64_t>(offset), done);
    return error == MountError::None ? static_cast<int>(done) : Result(error);
}

int Write(const char* /*path*/, const char* buffer, size_t size, off_t offset,
          struct fuse_file_info* fi) {
    const MountError error = Handler().Write(fi->fh, buffer, size, static_cast<uint64_t>(offset));
    return error == MountError::None ? static_cast<int>(size) : Result(error);
}

int Truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    if (size < 0)
        return -EINVAL;
    return Result(
        Handler().Truncate(path, fi != nullptr ? &fi->fh : nullptr, static_cast<uint64_t>(size)));
}

int Flush(const char* /*path*/, struct fuse_file_info* fi) {
    return Result(Handler().Flush(fi->fh));
}

int Release(const char* /*path*/, struct fuse_file_info* fi) {
    Handler().Release(fi->fh);
    return 0;
}

int MakeDir(const char* path, mode_t /*mode*/) {
    return Result(Handler().MakeFolder(path));
}

int RemoveDir(const char* path) {
    return Result(Handler().RemoveFolder(path));
}

int Unlink(const char* path) {
    return Result(Handler().RemoveFile(path));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    if ((flags & ~static_cast<unsigned>(RENAME_NOREPLACE)) != 0)
        return -EINVAL; // an exchange of two names cannot be made on the other PC
    return Result(Handler().Rename(from, to, (flags & RENAME_NOREPLACE) != 0));
}

int ChangeMode(const char* path, mode_t mode, struct fuse_file_info* /*fi*/) {
    return Result(Handler().ChangeMode(path, static_cast<unsigned>(mode & 07777)));
}

// Files of the other PC have no owner here: they show as the mounting user's, and only that
// (no change) is accepted.
int ChangeOwner(const char* /*path*/, uid_t uid, gid_t gid, struct fuse_file_info* /*fi*/) {
    const bool sameUser = uid == static_cast<uid_t>(-1) || uid == fuse_get_context()->uid;
    const bool sameGroup = gid == static_cast<gid_t>(-1) || gid == fuse_get_context()->gid;
    return sameUser && sameGroup ? 0 : -EPERM;
}

// Times travel only with a file's content; setting them alone is taken and not kept, so that
// touch and copies that keep times do not fail.
int SetTimes(const char* path, const struct timespec* /*times*/, struct fuse_file_info* /*fi*/) {
    MountAttributes attributes;
    return Result(Handler().GetAttributes(path, attributes));
}

int Symlink(const char* /*target*/, const char* /*path*/) {
    return -EPERM;
}

int Link(const char* /*from*/, const char* /*to*/) {
    return -EPERM;
}

int MakeNode(const char* /*path*/, mode_t /*mode*/, dev_t /*device*/) {
    return -EPERM;
}

// File managers look at the free space before they copy; the other PC's drive tells it.
int StatFs(const char* path, struct statvfs* st) {
    uint64_t bytes = 0;
    const MountError error = Handler().FreeSpace(path, bytes);
    if (error != MountError::None)
        return Result(error);
    constexpr unsigned long kBlock = 4096;
    std::memset(st, 0, sizeof *st);
    st->f_bsize = kBlock;
    st->f_frsize = kBlock;
    st->f_blocks = static_cast<fsblkcnt_t>(bytes / kBlock);
    st->f_bfree = st->f_blocks;
    st->f_bavail = st->f_blocks;
    st->f_namemax = 255;
    return 0;
}

struct fuse_operations Operations() {
    struct fuse_operations operations;
    std::memset(&operations, 0, sizeof operations);
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.truncate = Truncate;
    operations.flush = Flush;
    operations.release = Release;
    operations.mkdir = MakeDir;
    operations.rmdir = RemoveDir;
    operations.unlink = Unlink;
    operations.rename = Rename;
    operations.chmod = ChangeMode;
    operations.chown = ChangeOwner;
    operations.utimens = SetTimes;
    operations.symlink = Symlink;
    operations.link = Link;
    operations.mknod = MakeNode;
    operations.statfs = StatFs;
    return operations;
}

} // namespace

unsigned ShownMode(const MountAttributes& attributes) {
    if (attributes.folder)
        return 0755;
    return attributes.readOnly ? 0444 : 0644;
}

bool RunMount(const MountOptions& options, MountHandler& handler,
              const std::function<void()>& mounted, std::string& error) {
    std::string mountOptions = "default_permissions,subtype=pontix";
    if (!options.fileSystemName.empty() &&
        options.fileSystemName.find_first_of(",\\") == std::string::npos)
        mountOptions += ",fsname=" + options.fileSystemName;
    std::string program = "pontixctl", dashO = "-o";
    char* argv[] = {program.data(), dashO.data(), mountOptions.data(), nullptr};
    struct fuse_args args = FUSE_ARGS_INIT(3, argv);
    // fuse_new copies the arguments into memory of its own, which goes with them here.
    struct FreeArguments {
        struct fuse_args& args;
        ~FreeArguments() { fuse_opt_free_args(&args); }
    } freeArguments{args};
    const struct fuse_operations operations = Operations();
    struct fuse* fuse = fuse_new(&args, &operations, sizeof operations, &handler);
    if (fuse == nullptr) {
        error = "cannot set up the mount (libfuse refused its options)";
        return false;
    }
    if (fuse_mount(fuse, options.mountPoint.c_str()) != 0) {
        fuse_destroy(fuse);
        error = "cannot mount at " + options.mountPoint +
                " (it must be a folder; /dev/fuse and fusermount3 must be there)";
        return false;
    }
    struct fuse_session* session = fuse_get_session(fuse);
    const bool signalsHandled = fuse_set_signal_handlers(session) == 0;
    if (mounted)
        mounted();
    const int loop = fuse_loop(fuse);
    if (signalsHandled)
        fuse_remove_signal_handlers(session);
    fuse_unmount(fuse);
    fuse_destroy(fuse);
    if (loop < 0) {
        error = std::string("the mount ended with an error: ") + std::strerror(-loop);
        return false;
    }
    return true;
}

} // namespace pontix::platform
