// The explorer's worker: jobs in order under the host-call lock, replies on the GUI thread,
// replies for a context that is gone dropped, and a bounded stop.
#include "ui/host_worker.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pontix::ui {
namespace {

TEST(HostWorker, RunsJobsInOrderUnderTheLockAndRepliesOnTheGuiThread) {
    std::mutex hostCalls;
    HostWorker worker(hostCalls);
    QObject context;
    std::vector<int> ran;
    std::vector<int> replied;
    std::atomic<int> lockedRuns{0};
    for (int i = 0; i < 20; ++i)
        worker.Post(
            [&, i] {
                ran.push_back(i);
                if (!hostCalls.try_lock())
                    ++lockedRuns;
                else
                    hostCalls.unlock();
            },
            &context,
            [&, i] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                replied.push_back(i);
            });
    ASSERT_TRUE(QTest::qWaitFor([&] { return replied.size() == 20; }, 30000));
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(replied, expected);
    EXPECT_EQ(lockedRuns.load(), 20) << "every job holds the host-call lock";
    EXPECT_FALSE(worker.Busy());
}

TEST(HostWorker, StaysBusyUntilTheReplyIsHandled) {
    std::mutex hostCalls;
    HostWorker worker(hostCalls);
    QObject context;
    std::atomic<bool> ran{false};
    bool replied = false;
    worker.Post([&] { ran = true; }, &context, [&] { replied = true; });
    while (!ran.load())
        std::this_thread::yield();
    // The job is over, its reply still waits in the event queue: what the reply starts is
    // part of the work.
    EXPECT_TRUE(worker.Busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return replied; }, 30000));
    EXPECT_FALSE(worker.Busy());
}

TEST(HostWorker, DropsTheReplyOfAContextThatIsGone) {
    std::mutex hostCalls;
    HostWorker worker(hostCalls);
    auto context = std::make_unique<QObject>();
    std::promise<void> release;
    auto released = release.get_future().share();
    bool replied = false;
    worker.Post([released] { released.wait(); }, context.get(), [&] { replied = true; });
    EXPECT_TRUE(worker.Busy());
    context.reset();
    release.set_value();
    QObject other;
    bool otherReplied = false;
    worker.Post([] {}, &other, [&] { otherReplied = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherReplied; }, 30000));
    EXPECT_FALSE(replied);
}

TEST(HostWorker, StopLeavesAHungJobAfterItsBoundAndDropsTheRest) {
    std::mutex hostCalls;
    auto worker = std::make_unique<HostWorker>(hostCalls);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> started{false};
    std::atomic<bool> secondRan{false};
    QObject context;
    worker->Post(
        [&started, released] {
            started = true;
            released.wait();
        },
        &context, {});
    worker->Post([&secondRan] { secondRan = true; }, &context, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
    worker->Stop(50);
    worker->Post([&secondRan] { secondRan = true; }, &context, {});
    worker.reset();
    // The hung job goes on by itself and ends once released, holding only what it shares.
    release.set_value();
    QTest::qWait(100);
    EXPECT_FALSE(secondRan.load());
    // The lock is free again once the left job ended.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (!hostCalls.try_lock())
                return false;
            hostCalls.unlock();
            return true;
        },
        30000));
}

} // namespace
} // namespace pontix::ui
