#include "app/mailbox.h"

#include <utility>

namespace pontix {

struct SendSlot {
    bool done = false;
    std::intptr_t result = 0;
};

void MainThreadMailbox::Bind(Handler handler) {
    std::lock_guard lock(m_lock);
    m_handler = std::move(handler);
    m_mainThread = std::this_thread::get_id();
}

void MainThreadMailbox::PostFrameMessage(std::uint32_t id, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
    std::function<void()> wake;
    {
        std::lock_guard lock(m_lock);
        m_entries.push_back(Entry{FrameMessage{id, wParam, lParam}, nullptr});
        wake = m_wake;
    }
    m_arrived.notify_all();
    if (wake)
        wake();
}

std::intptr_t MainThreadMailbox::SendFrameMessage(std::uint32_t id, std::uintptr_t wParam,
                                                  std::intptr_t lParam) {
    std::unique_lock lock(m_lock);
    if (m_closed)
        return 0;
    if (m_mainThread == std::this_thread::get_id()) {
        Handler handler = m_handler;
        lock.unlock();
        return handler ? handler(FrameMessage{id, wParam, lParam}) : 0;
    }
    auto slot = std::make_shared<SendSlot>();
    m_entries.push_back(Entry{FrameMessage{id, wParam, lParam}, slot});
    m_arrived.notify_all();
    if (m_wake) {
        // The wake may take locks of its own: it runs without ours.
        std::function<void()> wake = m_wake;
        lock.unlock();
        wake();
        lock.lock();
    }
    m_handled.wait(lock, [&] { return slot->done || m_closed; });
    return slot->done ? slot->result : 0;
}

int MainThreadMailbox::Pump(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_lock);
    if (m_entries.empty())
        m_arrived.wait_for(lock, wait, [&] { return !m_entries.empty(); });
    int handled = 0;
    while (!m_entries.empty()) {
        Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        Handler handler = m_handler;
        lock.unlock();
        const std::intptr_t result = handler ? handler(entry.message) : 0;
        lock.lock();
        if (entry.slot) {
            entry.slot->done = true;
            entry.slot->result = result;
            m_handled.notify_all();
        }
        ++handled;
    }
    return handled;
}

void MainThreadMailbox::SetWake(std::function<void()> wake) {
    std::lock_guard lock(m_lock);
    m_wake = std::move(wake);
}

void MainThreadMailbox::Close() {
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
    }
    m_handled.notify_all();
    m_arrived.notify_all();
}

} // namespace pontix
