#include "platform/thread.h"

#include "platform/tick_count.h"

#include <pthread.h>

namespace pontix::platform {

Thread::Thread(std::string name, std::function<void()> body)
    : m_name(std::move(name)), m_state(std::make_shared<State>()) {
    m_thread = std::thread([state = m_state, name = m_name, body = std::move(body)] {
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        body();
        state->finished.store(true);
    });
}

Thread::~Thread() {
    if (m_thread.joinable())
        m_thread.join();
}

bool Thread::WaitExit(uint32_t timeoutMs, const Log& log) {
    if (!m_thread.joinable())
        return m_state->finished.load();
    const uint32_t start = TickCount();
    uint32_t pause = 1;
    while (!m_state->finished.load()) {
        if (TicksBetween(start, TickCount()) >= timeoutMs) {
            m_thread.detach();
            if (log)
                log("thread " + m_name + " did not end within " + std::to_string(timeoutMs) +
                    " ms; left running detached");
            return false;
        }
        SleepMs(pause);
        pause = pause < 16 ? pause * 2 : 16;
    }
    m_thread.join();
    return true;
}

} // namespace pontix::platform
