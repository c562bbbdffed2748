#include "platform/mount_table_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace pontix::platform {

MountTableWatch::MountTableWatch() : m_fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}

MountTableWatch::~MountTableWatch() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<MountEntry> MountTableWatch::Current() {
    // Without the file to watch, every question reads the table as before.
    if (m_fd < 0)
        return ReadMountTable();
    std::lock_guard lock(m_lock);
    // The kernel marks the open file with POLLPRI (and POLLERR) once for each change of the
    // table since the last poll.
    pollfd watched{m_fd, POLLPRI, 0};
    const bool changed = ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLPRI | POLLERR));
    if (m_known && !changed)
        return m_mounts;
    std::string text;
    char buffer[16384];
    bool complete = ::lseek(m_fd, 0, SEEK_SET) == 0;
    while (complete) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0)
            complete = false;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    if (!complete)
        return ReadMountTable();
    m_mounts = ParseMountInfo(text);
    m_known = true;
    return m_mounts;
}

} // namespace pontix::platform
