#pragma once

#include "platform/drive_table.h"

#include <mutex>
#include <vector>

namespace pontix::platform {

// This process's mount table, read again only when the kernel reports that it changed. A
// transfer asks for a drive's type with every file it writes, and reading and parsing the
// table each time cost more than writing a small file.
class MountTableWatch {
public:
    MountTableWatch();
    ~MountTableWatch();
    MountTableWatch(const MountTableWatch&) = delete;
    MountTableWatch& operator=(const MountTableWatch&) = delete;

    std::vector<MountEntry> Current();

private:
    std::mutex m_lock;
    int m_fd = -1;
    bool m_known = false;
    std::vector<MountEntry> m_mounts;
};

} // namespace pontix::platform
