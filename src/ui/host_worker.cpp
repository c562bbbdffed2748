#include "ui/host_worker.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <chrono>

namespace pontix::ui {

HostWorker::HostWorker(std::mutex& hostCalls)
    : m_hostCalls(hostCalls), m_queue(std::make_shared<Queue>()) {
    m_thread = std::thread(&HostWorker::Run, m_queue, std::ref(m_hostCalls));
}

HostWorker::~HostWorker() {
    Stop(5000);
}

void HostWorker::Post(std::function<void()> job, QObject* context, std::function<void()> done) {
    // The reply goes through the application object, which outlives every context; the
    // guard is read on the context's thread, where the context is deleted.
    // A job counts as pending until its reply has been handled (or dropped), so that Busy
    // also covers what the reply starts.
    QPointer<QObject> guard(context);
    std::shared_ptr<Queue> queue = m_queue;
    auto wrapped = [job = std::move(job), guard, done = std::move(done), queue] {
        job();
        if (!done || QCoreApplication::instance() == nullptr) {
            --queue->m_pending;
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, queue] {
                if (guard)
                    done();
                --queue->m_pending;
            },
            Qt::QueuedConnection);
    };
    std::lock_guard lock(m_queue->m_lock);
    if (m_queue->m_stop)
        return;
    m_queue->m_jobs.push_back(std::move(wrapped));
    ++m_queue->m_pending;
    m_queue->m_wake.notify_one();
}

bool HostWorker::Busy() const {
    return m_queue->m_pending.load() > 0;
}

void HostWorker::Stop(int waitMs) {
    if (!m_thread.joinable())
        return;
    std::unique_lock lock(m_queue->m_lock);
    m_queue->m_stop = true;
    m_queue->m_pending -= static_cast<int>(m_queue->m_jobs.size());
    m_queue->m_jobs.clear();
    m_queue->m_wake.notify_one();
    const bool ended = m_queue->m_finishedWake.wait_for(lock, std::chrono::milliseconds(waitMs),
                                                        [&] { return m_queue->m_finished.load(); });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
}

void HostWorker::Run(std::shared_ptr<Queue> queue, std::mutex& hostCalls) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue->m_lock);
            queue->m_wake.wait(lock, [&] { return queue->m_stop || !queue->m_jobs.empty(); });
            if (queue->m_stop)
                break;
            job = std::move(queue->m_jobs.front());
            queue->m_jobs.pop_front();
        }
        {
            std::lock_guard calls(hostCalls);
            job();
        }
    }
    std::lock_guard lock(queue->m_lock);
    queue->m_finished = true;
    queue->m_finishedWake.notify_all();
}

} // namespace pontix::ui
