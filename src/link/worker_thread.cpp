#include "link/worker_thread.h"

#include "link/ticks.h"

#include <string>
#include <system_error>
#include <utility>

namespace pontix {

WorkerThread::~WorkerThread() {
    if (m_thread.joinable()) {
        if (Ended())
            m_thread.join();
        else
            m_thread.detach();
    }
}

bool WorkerThread::Start(std::string name, std::function<void()> body) {
    if (m_thread.joinable())
        return false;
    m_name = std::move(name);
    m_ended = std::make_shared<std::atomic<bool>>(false);
    try {
        m_thread = std::thread([ended = m_ended, body = std::move(body)] {
            body();
            ended->store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

int WorkerThread::WaitThreadExit(std::chrono::milliseconds timeout, Trace& trace) {
    PX_TRACE(trace, TraceChannel::General, "PX::WaitThreadExit[%s] start[%u]", m_name.c_str(),
             TickCount());
    std::string note;
    int result = 1;
    if (!m_thread.joinable()) {
        note = "-Thread had closed before this API";
    } else {
        const bool wasRunning = !Ended();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!Ended() && std::chrono::steady_clock::now() <= deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Ended()) {
            m_thread.join();
            if (!wasRunning)
                note = "-Thread had closed before this API";
        } else {
            m_thread.detach();
            note = "-Thread given up, left to end by itself";
            result = 0;
        }
    }
    PX_TRACE(trace, TraceChannel::General, "PX::WaitThreadExit[%s] end [%u]%s", m_name.c_str(),
             TickCount(), note.c_str());
    return result;
}

} // namespace pontix
