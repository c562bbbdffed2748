#include "link/worker_thread.h"

#include "platform/tick_count.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace pontix {

bool WorkerThread::Start(std::string name, std::function<void()> body) {
    if (Started())
        return false;
    m_thread.reset(); // one already waited for: joined, or detached and on its own
    try {
        m_thread.emplace(std::move(name), std::move(body));
    } catch (const std::system_error&) {
        return false;
    }
    m_waited = false;
    m_givenUp = false;
    return true;
}

int WorkerThread::WaitThreadExit(std::chrono::milliseconds timeout, Trace& trace) {
    const std::string name = m_thread ? m_thread->Name() : std::string();
    PX_TRACE(trace, TraceChannel::General, "PX::WaitThreadExit[%s] start[%u]", name.c_str(),
             platform::TickCount());
    const char* note = "";
    int result = 1;
    if (!Started()) {
        note = "-Thread had closed before this API";
    } else {
        const bool wasRunning = m_thread->IsRunning();
        const auto bound = static_cast<uint32_t>(
            std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, UINT32_MAX));
        if (!m_thread->WaitExit(bound)) {
            note = "-Thread given up, left to end by itself";
            result = 0;
            m_givenUp = true;
        } else if (!wasRunning) {
            note = "-Thread had closed before this API";
        }
        m_waited = true;
    }
    PX_TRACE(trace, TraceChannel::General, "PX::WaitThreadExit[%s] end [%u]%s", name.c_str(),
             platform::TickCount(), note);
    return result;
}

void WorkerThread::WaitGivenUpEnd() const {
    while (GivenUpAndRunning())
        platform::SleepMs(5);
}

} // namespace pontix
