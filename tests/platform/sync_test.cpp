#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/tick_count.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pontix::platform {
namespace {

TEST(Event, ManualResetStaysSignalledForEveryWaiter) {
    Event event(Event::Reset::Manual);
    EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kWaitForever) == WaitResult::Signalled)
                ++through;
        });
    }
    event.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(through.load(), 3);
    EXPECT_TRUE(event.IsSignalled());
    event.ResetEvent();
    EXPECT_EQ(event.Wait(1), WaitResult::Timeout);
}

TEST(Event, AutoResetLetsOneWaiterThroughPerSet) {
    Event event(Event::Reset::Auto, true);
    EXPECT_EQ(event.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(event.Wait(0), WaitResult::Timeout);

    std::atomic<int> through{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i) {
        waiters.emplace_back([&] {
            if (event.Wait(kWaitForever) == WaitResult::Signalled)
                ++through;
        });
    }
    event.Set();
    while (through.load() < 1)
        std::this_thread::yield();
    EXPECT_FALSE(event.IsSignalled());
    event.Set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(through.load(), 2);
}

TEST(Event, SetFromAnotherThreadWakesATimedWait) {
    Event event(Event::Reset::Auto);
    std::thread setter([&] { event.Set(); });
    EXPECT_EQ(event.Wait(60000), WaitResult::Signalled);
    setter.join();
}

TEST(CriticalSection, IsReentrantAndExcludesOthers) {
    CriticalSection section;
    std::lock_guard outer(section);
    section.Enter(); // the holder may enter again
    bool otherGotIn = true;
    std::thread other([&] { otherGotIn = section.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIn);
    section.Leave();
}

TEST(CriticalSection, GuardsACounter) {
    CriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                std::lock_guard lock(section);
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4000);
}

TEST(TickCount, AdvancesAndMeasuresAcrossTheWrap) {
    const uint32_t start = TickCount();
    SleepMs(2);
    EXPECT_GE(TicksBetween(start, TickCount()), 2u);
    EXPECT_EQ(TicksBetween(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST(Thread, WaitExitJoinsAThreadThatEnds) {
    std::atomic<bool> ran{false};
    Thread thread("worker", [&] { ran = true; });
    EXPECT_TRUE(thread.WaitExit(kWaitForever - 1));
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, WaitExitDetachesAndLogsWhenTheBoundPasses) {
    auto release = std::make_shared<Event>(Event::Reset::Manual);
    auto done = std::make_shared<Event>(Event::Reset::Manual);
    std::string logged;
    {
        Thread thread("ThreadZevTxLine", [release, done] {
            release->Wait(kWaitForever);
            done->Set();
        });
        EXPECT_FALSE(thread.WaitExit(5, [&](const std::string& line) { logged = line; }));
        EXPECT_TRUE(thread.IsRunning());
    } // the destructor must not wait for a detached thread
    EXPECT_NE(logged.find("ThreadZevTxLine"), std::string::npos);
    release->Set();
    EXPECT_EQ(done->Wait(kWaitForever), WaitResult::Signalled);
}

} // namespace
} // namespace pontix::platform
