#include "platform/contained_path.h"

#include <climits>
#include <cstdlib>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pontix::platform {

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    std::string current;
    for (const char c : path) {
        if (c != '/') {
            current += c;
            continue;
        }
        if (!current.empty())
            names.push_back(current);
        current.clear();
    }
    if (!current.empty())
        names.push_back(current);
    return names;
}

std::string Parent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string Child(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsInside(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

} // namespace

bool StaysInsideFolder(const std::string& root, const std::string& path, LeafLink leaf,
                       const RealFolderCache& realFolders, const InsideFolderCache& insideFolders) {
    const std::vector<std::string> rootNames = Names(root);
    const std::vector<std::string> pathNames = Names(path);
    if (pathNames.size() < rootNames.size())
        return false;
    const std::string realRoot = realFolders.RealFolder(root);
    if (realRoot.empty() || realRoot == "/")
        return true;
    std::deque<std::string> pending(pathNames.begin() + static_cast<long>(rootNames.size()),
                                    pathNames.end());
    std::string at = realRoot;
    if (pending.size() >= 2) {
        std::string folder = realRoot;
        for (auto name = pending.begin(); name + 1 != pending.end(); ++name)
            folder = Child(folder, *name);
        if (insideFolders.Knows(folder)) {
            at = std::move(folder);
            pending.erase(pending.begin(), pending.end() - 1);
        }
    }
    bool missing = false;
    // No link followed yet: `at` is then a real path that the walk found inside.
    bool straight = true;
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            straight = false;
            at = Parent(at);
            continue;
        }
        const std::string next = Child(at, name);
        // Only the path's own last name can be kept: the names a link brings in are
        // folders on the way, or the new last name of a followed last link.
        const bool keep = leaf == LeafLink::Keep && pending.empty();
        struct stat st {};
        if (missing || keep) {
            at = next;
            continue;
        }
        if (::lstat(next.c_str(), &st) != 0)
            missing = true;
        if (missing || !S_ISLNK(st.st_mode)) {
            // The folder that holds the last name.
            if (!missing && straight && pending.size() == 1 && S_ISDIR(st.st_mode))
                insideFolders.Remember(next, st.st_dev, st.st_ino);
            at = next;
            continue;
        }
        straight = false;
        if (++links > kMaxLinks)
            return false;
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(next.c_str(), target.data(), target.size() - 1);
        if (length < 0)
            return false;
        const std::string text(target.data(), static_cast<size_t>(length));
        // assign(1, '/'): g++ 12 at -O3 takes `at = "/"` here for an overlapping copy.
        if (!text.empty() && text[0] == '/')
            at.assign(1, '/');
        const std::vector<std::string> inserted = Names(text);
        pending.insert(pending.begin(), inserted.begin(), inserted.end());
    }
    return IsInside(at, realRoot);
}

bool InsideFolderCache::Knows(const std::string& folder) const {
    Identity kept;
    {
        std::lock_guard lock(m_lock);
        const auto found = m_folders.find(folder);
        if (found == m_folders.end())
            return false;
        kept = found->second;
    }
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == kept.m_device &&
           st.st_ino == kept.m_inode;
}

void InsideFolderCache::Remember(const std::string& folder, std::uint64_t device,
                                 std::uint64_t inode) const {
    std::lock_guard lock(m_lock);
    if (m_folders.size() >= kMaxFolders)
        m_folders.clear();
    m_folders.insert_or_assign(folder, Identity{device, inode});
}

std::string RealFolderCache::RealFolder(const std::string& folder) const {
    // Kept while the folder's name still leads to the same folder and the kept real path
    // still names that folder itself: a link on the way that now points elsewhere, or a
    // folder moved or replaced, fails one of the two. A folder that is its own real path
    // needs one look: its name must still be no link and lead to the same folder.
    {
        Resolved kept;
        {
            std::lock_guard lock(m_lock);
            if (const auto found = m_folders.find(folder); found != m_folders.end())
                kept = found->second;
        }
        struct stat own {};
        if (kept.m_real == folder && ::lstat(folder.c_str(), &own) == 0 && S_ISDIR(own.st_mode) &&
            own.st_dev == kept.m_device && own.st_ino == kept.m_inode)
            return kept.m_real;
    }
    struct stat named {};
    if (::stat(folder.c_str(), &named) != 0)
        return {};
    {
        std::lock_guard lock(m_lock);
        const auto kept = m_folders.find(folder);
        if (kept != m_folders.end() && kept->second.m_device == named.st_dev &&
            kept->second.m_inode == named.st_ino) {
            struct stat real {};
            if (::lstat(kept->second.m_real.c_str(), &real) == 0 && S_ISDIR(real.st_mode) &&
                real.st_dev == named.st_dev && real.st_ino == named.st_ino)
                return kept->second.m_real;
        }
    }
    std::string real = RealPath(folder);
    std::lock_guard lock(m_lock);
    if (real.empty())
        m_folders.erase(folder);
    else
        m_folders[folder] = Resolved{real, named.st_dev, named.st_ino};
    return real;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string RealEntryPath(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed == "/")
        return trimmed;
    const std::string folder = RealPath(Parent(trimmed));
    if (folder.empty())
        return {};
    return Child(folder, trimmed.substr(trimmed.rfind('/') + 1));
}

} // namespace pontix::platform
