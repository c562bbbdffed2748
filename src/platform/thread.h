#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// A named worker thread with a bounded wait for its end. A thread cannot be terminated
// safely, so when the bound passes WaitExit detaches it (it keeps running on its own and
// must only touch what it owns or shares by shared_ptr) and reports that through the log
// callback.
namespace pontix::platform {

class Thread {
public:
    using Log = std::function<void(const std::string& line)>;

    // Starts the thread at once; the name (up to 15 bytes show) names it to the system.
    Thread(std::string name, std::function<void()> body);
    ~Thread(); // waits without bound for a thread that was neither waited for nor detached
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    const std::string& Name() const { return m_name; }
    bool IsRunning() const { return !m_state->finished.load(); }

    // Waits up to timeoutMs for the end. True when the thread ended (and was joined);
    // false when the bound passed: the thread is detached and the log told so.
    bool WaitExit(uint32_t timeoutMs, const Log& log = {});

private:
    struct State {
        std::atomic<bool> finished{false};
    };

    std::string m_name;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace pontix::platform
