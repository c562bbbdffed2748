// Stands in for the explorer's host worker until the real one is merged: runs the jobs in
// order on one thread, each under the host-call lock.
#include "ui/host_worker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <chrono>

namespace pontix::ui {

HostWorker::HostWorker(std::mutex& hostCalls)
    : m_hostCalls(hostCalls), m_thread([this] { Run(); }) {}

HostWorker::~HostWorker() {
    Stop(2000);
    if (m_thread.joinable())
        m_thread.detach();
}

void HostWorker::Post(std::function<void()> job, QObject* context, std::function<void()> done) {
    QPointer<QObject> target(context);
    {
        std::lock_guard lock(m_lock);
        if (m_stop.load())
            return;
        ++m_pending;
        m_jobs.push_back([job = std::move(job), target, done = std::move(done)]() mutable {
            job();
            // Whether the context still exists is asked on the GUI thread, where it lives.
            QMetaObject::invokeMethod(
                qApp,
                [target, done = std::move(done)] {
                    if (target && done)
                        done();
                },
                Qt::QueuedConnection);
        });
    }
    m_wake.notify_one();
}

bool HostWorker::Busy() const {
    return m_pending.load() > 0;
}

void HostWorker::Stop(int waitMs) {
    {
        std::lock_guard lock(m_lock);
        m_stop.store(true);
        m_pending -= static_cast<int>(m_jobs.size());
        m_jobs.clear();
    }
    m_wake.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (m_pending.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_thread.joinable() && m_pending.load() == 0)
        m_thread.join();
}

void HostWorker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop.load() || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        {
            std::lock_guard calls(m_hostCalls);
            job();
        }
        --m_pending;
    }
}

} // namespace pontix::ui
