#include "platform/process.h"
#include "platform/spawn_program.h"
#include "platform/tick_count.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

class PipeEnds {
public:
    PipeEnds() {
        if (::pipe2(m_fds, O_CLOEXEC) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~PipeEnds() {
        CloseRead();
        CloseWrite();
    }
    PipeEnds(const PipeEnds&) = delete;
    PipeEnds& operator=(const PipeEnds&) = delete;
    bool Valid() const { return m_fds[0] >= 0; }
    int Read() const { return m_fds[0]; }
    int Write() const { return m_fds[1]; }
    void CloseRead() { Close(m_fds[0]); }
    void CloseWrite() { Close(m_fds[1]); }

private:
    static void Close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int m_fds[2] = {-1, -1};
};

} // namespace

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, uint32_t timeoutMs,
                                        std::size_t maxBytes) {
    if (argv.empty() || argv[0].empty()) {
        SetLastError(win32::kInvalidParameter);
        return std::nullopt;
    }
    PipeEnds output;
    if (!output.Valid()) {
        SetLastErrorFromErrno(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.Write(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = detail::SpawnProgram(argv, &actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    output.CloseWrite();
    if (rc != 0) {
        SetLastError(Win32ErrorFromErrno(rc));
        return std::nullopt;
    }

    std::string text;
    bool timedOut = false;
    const uint32_t start = TickCount();
    while (true) {
        const uint32_t spent = TicksBetween(start, TickCount());
        if (spent >= timeoutMs) {
            timedOut = true;
            break;
        }
        pollfd wanted{output.Read(), POLLIN, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(timeoutMs - spent));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(output.Read(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::size_t room = maxBytes - text.size();
        text.append(buffer,
                    static_cast<std::size_t>(got) < room ? static_cast<std::size_t>(got) : room);
    }
    output.CloseRead();
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        SetLastError(win32::kWaitTimeout);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        SetLastError(win32::kGenFailure);
        return std::nullopt;
    }
    return text;
}

} // namespace pontix::platform
