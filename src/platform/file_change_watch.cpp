#include "platform/file_change_watch.h"

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

// Writes in place, replacements by rename, deletions, and the folder's own end.
constexpr uint32_t kWatchedEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                    IN_ONLYDIR;
constexpr uint32_t kWatchEnded =
    IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

} // namespace

FileChangeWatch::FileChangeWatch(std::string folder, std::string name)
    : m_folder(std::move(folder)), m_name(std::move(name)) {}

FileChangeWatch::~FileChangeWatch() {
    Stop();
}

bool FileChangeWatch::Start() {
    Stop();
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return false;
    if (::inotify_add_watch(m_fd, m_folder.c_str(), kWatchedEvents) < 0) {
        Stop();
        return false;
    }
    return true;
}

bool FileChangeWatch::Changed() {
    if (m_fd < 0)
        return true;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EAGAIN)
            return changed;
        if (got <= 0) {
            Stop();
            return true;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & kWatchEnded) {
                Stop();
                return true;
            }
            if (event.len > 0 && m_name == name)
                changed = true;
        }
    }
}

void FileChangeWatch::Stop() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace pontix::platform
