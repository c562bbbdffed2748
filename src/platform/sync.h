#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// Events and critical sections.
namespace pontix::platform {

// INFINITE.
constexpr uint32_t kWaitForever = 0xFFFFFFFF;

enum class WaitResult { Signalled, Timeout };

// A manual-reset event stays signalled until Reset; an auto-reset event lets exactly one
// waiter through per Set and then is not signalled again.
class Event {
public:
    enum class Reset { Manual, Auto };

    explicit Event(Reset reset, bool initiallySignalled = false)
        : m_manual(reset == Reset::Manual), m_signalled(initiallySignalled) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void ResetEvent();
    // Waits up to the time-out in milliseconds (kWaitForever: no limit; 0: just test).
    WaitResult Wait(uint32_t timeoutMs);
    bool IsSignalled() const;

private:
    const bool m_manual;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled;
};

// A critical section: may be entered again by the thread that holds it. Usable with
// std::lock_guard / std::unique_lock.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    bool TryEnter() { return m_mutex.try_lock(); }

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace pontix::platform
