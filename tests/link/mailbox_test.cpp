#include "app/mailbox.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace pontix {
namespace {

TEST(Mailbox, PostedMessagesArriveInOrderOnTheMainThread) {
    MainThreadMailbox mailbox;
    std::vector<std::uint32_t> seen;
    mailbox.Bind([&](const FrameMessage& m) {
        seen.push_back(m.id);
        return std::intptr_t{0};
    });
    std::thread worker([&] {
        for (std::uint32_t id = 4024; id < 4030; ++id)
            mailbox.PostFrameMessage(id, 0, 0);
    });
    worker.join();
    EXPECT_EQ(mailbox.Pump(std::chrono::milliseconds(0)), 6);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{4024, 4025, 4026, 4027, 4028, 4029}));
}

TEST(Mailbox, SendWaitsForTheMainThreadsResult) {
    MainThreadMailbox mailbox;
    mailbox.Bind([](const FrameMessage& m) { return static_cast<std::intptr_t>(m.wParam * 2); });
    std::atomic<std::intptr_t> result{0};
    std::thread worker([&] { result = mailbox.SendFrameMessage(4029, 21, 0); });
    while (mailbox.Pump(std::chrono::milliseconds(50)) == 0) {
    }
    worker.join();
    EXPECT_EQ(result.load(), 42);
    // On the main thread itself the handler runs at once.
    EXPECT_EQ(mailbox.SendFrameMessage(4029, 5, 0), 10);
}

TEST(Mailbox, ClosingReleasesAWaitingSender) {
    MainThreadMailbox mailbox;
    mailbox.Bind([](const FrameMessage&) { return std::intptr_t{7}; });
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        mailbox.SendFrameMessage(1025, 32791, 1);
        returned = true;
    });
    mailbox.Close();
    worker.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(mailbox.SendFrameMessage(1025, 32791, 1), 0);
}

// An event loop of its own sleeps outside Pump: every post and every send wakes it, and a
// sender's wake may pump on the spot without a deadlock.
TEST(Mailbox, PostsAndSendsWakeAnEventLoop) {
    MainThreadMailbox mailbox;
    mailbox.Bind([](const FrameMessage& m) { return static_cast<std::intptr_t>(m.lParam); });
    std::atomic<int> wakes{0};
    mailbox.SetWake([&] { ++wakes; });
    std::thread poster([&] { mailbox.PostFrameMessage(4026, 0, 0); });
    poster.join();
    EXPECT_EQ(wakes.load(), 1);
    std::atomic<std::intptr_t> result{0};
    std::thread sender([&] { result = mailbox.SendFrameMessage(1025, 32791, 1); });
    while (wakes.load() < 2)
        std::this_thread::yield();
    mailbox.Pump(std::chrono::milliseconds(0));
    sender.join();
    EXPECT_EQ(result.load(), 1);
}

} // namespace
} // namespace pontix
