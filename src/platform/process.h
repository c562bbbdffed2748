#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Starting programs: always with an argument vector, never through a shell, so no word of
// an argument can become a command.
namespace pontix::platform {

class Process {
public:
    // Starts argv[0] with the arguments (a name without '/' is searched in PATH) in the
    // given working folder (empty: this process's). Fails with 2 for a missing program,
    // 5 when it may not be run, 193 when it is not a program, 87 for an empty vector.
    static std::optional<Process> Start(const std::vector<std::string>& argv,
                                        const std::string& workingFolder = {});

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // A process not waited for is reaped in the background when it ends; it is not killed.
    ~Process();

    int Pid() const { return m_pid; }

    // Waits up to the time-out (ms, 0xFFFFFFFF: no limit); true when the process ended.
    bool Wait(uint32_t timeoutMs);
    // The exit code once ended (128 + signal number for a killed process).
    std::optional<int> ExitCode() const { return m_exitCode; }

    bool Kill();
    // Gives up the process: it runs on and is reaped in the background.
    void Detach();

private:
    explicit Process(int pid) : m_pid(pid) {}

    int m_pid = -1;
    std::optional<int> m_exitCode;
};

// Ends this process at once with the exit code, after flushing the standard streams:
// no destructor runs, so a thread that is still running finds nothing freed under it.
[[noreturn]] void EndProcessNow(int code);

// This process's id, and the effective user id it acts as (the owner of its files and the
// user its pipes accept).
int CurrentProcessId();
uint32_t CurrentUserId();

// Whether the path names a regular file that this user may run.
bool IsProgramFile(const std::string& nativePath);

// Opens a document or folder with the user's chosen program ("xdg-open <target>"), without
// waiting for it. False (2) when xdg-open cannot be started.
bool OpenDocument(const std::string& nativePathOrUrl);

// Runs a program (no shell) with stdin and stderr on /dev/null and returns what it wrote to
// stdout, at most maxBytes of it; nothing when it cannot be started, exits with a non-zero
// code, or is still running after the time-out (it is then killed).
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, uint32_t timeoutMs,
                                        std::size_t maxBytes = 64 * 1024);

} // namespace pontix::platform
