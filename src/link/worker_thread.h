#pragma once

#include "app/trace.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pontix {

// A named worker thread that can be waited for with a bound. A thread cannot be ended from
// outside safely, so one that outlives its bound is left to run out on its own (detached).
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool Start(std::string name, std::function<void()> body);
    bool Started() const { return m_thread.joinable(); }
    bool Ended() const { return m_ended && m_ended->load(); }
    const std::string& Name() const { return m_name; }

    // Waits up to `timeout` for the thread to end. Returns 1 when it ended by itself, 0
    // when it had to be given up (detached). Traces as WaitThreadExit does.
    int WaitThreadExit(std::chrono::milliseconds timeout, Trace& trace);

private:
    std::string m_name;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_ended;
};

} // namespace pontix
