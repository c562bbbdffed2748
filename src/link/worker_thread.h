#pragma once

#include "app/trace.h"
#include "platform/thread.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pontix {

// A link thread: a platform::Thread that is started on demand and whose bounded wait
// writes the WaitThreadExit trace lines the link is known by.
class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // False when a thread is already running unwaited, or the system refused a thread.
    bool Start(std::string name, std::function<void()> body);
    // A thread was started and not yet waited for.
    bool Started() const { return m_thread.has_value() && !m_waited; }

    // Waits up to `timeout` for the thread to end. Returns 1 when it ended by itself, 0
    // when it had to be given up (detached).
    int WaitThreadExit(std::chrono::milliseconds timeout, Trace& trace);

    // The last wait gave the thread up and it has not ended yet.
    bool GivenUpAndRunning() const { return m_givenUp && m_thread && m_thread->IsRunning(); }
    // Waits, without bound, until a thread that was given up has ended: its owner calls
    // this before it frees what the thread may still use.
    void WaitGivenUpEnd() const;

private:
    std::optional<platform::Thread> m_thread;
    bool m_waited = false;
    bool m_givenUp = false;
};

} // namespace pontix
