#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pontix {

struct SendSlot;

struct FrameMessage {
    std::uint32_t id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// The main thread's mailbox: worker threads post numbered messages (or send one and wait for
// its result) and the main thread handles them one at a time. The headless front end drains
// it in a loop; a windowed front end drains it from its event loop.
class MainThreadMailbox {
public:
    using Handler = std::function<std::intptr_t(const FrameMessage&)>;

    // The thread that calls this becomes the main thread; messages go to `handler`.
    void Bind(Handler handler);

    void PostFrameMessage(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam);

    // Handles the message on the main thread and returns the handler's result. On the main
    // thread itself the handler runs at once. Once the mailbox is closed it returns 0 at
    // once, so a worker never waits for a main thread that is shutting down.
    std::intptr_t SendFrameMessage(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam);

    // Main thread: handles every waiting message, waiting up to `wait` for the first one.
    // Returns the number of messages handled.
    int Pump(std::chrono::milliseconds wait);

    // No more sends wait; posts are still accepted (and dropped by a closed main loop).
    void Close();

    // Called on the posting thread after each post or send, so that a main thread sleeping
    // in an event loop of its own (not in Pump) knows to pump. Set before workers post.
    void SetWake(std::function<void()> wake);

private:
    struct Entry {
        FrameMessage message;
        // Set for a synchronous send: where the result goes and whom to wake.
        std::shared_ptr<SendSlot> slot;
    };

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::condition_variable m_handled;
    std::deque<Entry> m_entries;
    Handler m_handler;
    std::function<void()> m_wake;
    std::thread::id m_mainThread;
    bool m_closed = false;
};

} // namespace pontix
