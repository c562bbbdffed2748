#include "platform/process.h"

#include "platform/spawn_program.h"
#include "platform/tick_count.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace pontix::platform {

namespace {

void ReapInBackground(int pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

int ExitCodeFromStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

std::optional<Process> Process::Start(const std::vector<std::string>& argv,
                                      const std::string& workingFolder) {
    if (argv.empty() || argv[0].empty()) {
        SetLastError(win32::kInvalidParameter);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    const int rc = detail::SpawnProgram(argv, &actions, pid);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        SetLastError(rc == ENOEXEC ? win32::kBadExeFormat : Win32ErrorFromErrno(rc));
        return std::nullopt;
    }
    return Process(pid);
}

Process::Process(Process&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_exitCode(other.m_exitCode) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Detach();
        m_pid = std::exchange(other.m_pid, -1);
        m_exitCode = other.m_exitCode;
    }
    return *this;
}

Process::~Process() {
    Detach();
}

bool Process::Wait(uint32_t timeoutMs) {
    if (m_exitCode)
        return true;
    if (m_pid < 0) {
        SetLastError(win32::kInvalidHandle);
        return false;
    }
    const uint32_t start = TickCount();
    uint32_t pause = 1;
    while (true) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, timeoutMs == 0xFFFFFFFF ? 0 : WNOHANG);
        if (done == m_pid) {
            m_exitCode = ExitCodeFromStatus(status);
            m_pid = -1;
            return true;
        }
        if (done < 0 && errno != EINTR) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        if (done == 0) {
            if (TicksBetween(start, TickCount()) >= timeoutMs) {
                SetLastError(win32::kWaitTimeout);
                return false;
            }
            SleepMs(pause);
            pause = pause < 20 ? pause * 2 : 20;
        }
    }
}

bool Process::Kill() {
    if (m_pid < 0) {
        SetLastError(win32::kInvalidHandle);
        return false;
    }
    if (::kill(m_pid, SIGKILL) != 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

void Process::Detach() {
    if (m_pid >= 0)
        ReapInBackground(std::exchange(m_pid, -1));
}

void EndProcessNow(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

int CurrentProcessId() {
    return static_cast<int>(::getpid());
}

uint32_t CurrentUserId() {
    return static_cast<uint32_t>(::geteuid());
}

bool IsProgramFile(const std::string& nativePath) {
    struct stat status {};
    return ::stat(nativePath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(nativePath.c_str(), X_OK) == 0;
}

bool OpenDocument(const std::string& nativePathOrUrl) {
    // A target that looks like an option would be taken as one.
    if (nativePathOrUrl.empty() || nativePathOrUrl[0] == '-') {
        SetLastError(win32::kInvalidParameter);
        return false;
    }
    auto process = Process::Start({"xdg-open", nativePathOrUrl});
    if (!process)
        return false;
    process->Detach();
    return true;
}

} // namespace pontix::platform
