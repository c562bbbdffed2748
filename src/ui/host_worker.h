#pragma once

// The one thread on which the explorer calls its hosts. The GUI thread never lists, copies or
// deletes: it posts a job here and gets the result back on its own thread. Jobs run in the
// order posted, one at a time, each holding the instance's host-call lock (the hosts share
// their reply state with the client programs' requests).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

namespace pontix::ui {

class HostWorker {
public:
    // `hostCalls` is held around each job (HostSharedState::m_hostCalls).
    explicit HostWorker(std::mutex& hostCalls);
    ~HostWorker();
    HostWorker(const HostWorker&) = delete;
    HostWorker& operator=(const HostWorker&) = delete;

    // Runs `job` on the worker, then `done` on the application's (GUI) thread, where
    // `context` lives; dropped when `context` is gone by then.
    void Post(std::function<void()> job, QObject* context, std::function<void()> done);
    // A job runs or waits, or its reply has not been handled yet.
    bool Busy() const;
    // No new jobs; waits up to `waitMs` for the running one, then leaves it.
    void Stop(int waitMs);

private:
    // What the thread shares with the worker object. A thread that outlives Stop's bound is
    // left running on its own and keeps this alive.
    struct Queue {
        std::mutex m_lock;
        std::condition_variable m_wake;
        std::deque<std::function<void()>> m_jobs;
        std::atomic<int> m_pending{0};
        std::atomic<bool> m_stop{false};
        std::atomic<bool> m_finished{false};
        std::condition_variable m_finishedWake;
    };

    static void Run(std::shared_ptr<Queue> queue, std::mutex& hostCalls);

    std::mutex& m_hostCalls;
    std::shared_ptr<Queue> m_queue;
    std::thread m_thread;
};

} // namespace pontix::ui
