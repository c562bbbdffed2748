#pragma once

#include <string>

namespace pontix::platform {

// Whether one file in a folder may have changed, from the kernel's notes on the folder
// (inotify) instead of a look at the file. A path is translated several times for every
// file a transfer writes, and each translation asks whether drives.ini changed: a look at
// it by name walks its whole path, while an empty read of the notes walks nothing.
//
// Not safe to share between threads: its owner asks under its own lock.
class FileChangeWatch {
public:
    FileChangeWatch(std::string folder, std::string name);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    // Starts watching; false when the folder cannot be watched (missing, or no watches
    // left). What the file holds must be read after this, or a change between the reading
    // and the start would go unnoticed.
    bool Start();
    bool Watching() const { return m_fd >= 0; }

    // True when the file may have changed since the last call (or since Start). Once the
    // folder itself is deleted or moved, or notes were lost, the watch ends: the answer is
    // true, and Watching() false until the next Start.
    bool Changed();

private:
    void Stop();

    std::string m_folder;
    std::string m_name;
    int m_fd = -1;
};

} // namespace pontix::platform
