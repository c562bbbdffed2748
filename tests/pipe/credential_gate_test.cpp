// Password checks for the other PC: one at a time, slower after failures, and no queue
// without end.
#include "pipe/credential_gate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace pontix {
namespace {

TEST(CredentialGate, TheDelayDoublesWithEachFailureUpToItsLimit) {
    const std::pair<int, std::uint32_t> cases[] = {{0, 0},    {1, 1000}, {2, 2000},  {3, 4000},
                                                   {4, 8000}, {5, 8000}, {40, 8000}, {-1, 0}};
    for (const auto& [failures, delay] : cases)
        EXPECT_EQ(CredentialGate::DelayAfter(failures), delay) << failures;
}

TEST(CredentialGate, ChecksRunOneAtATimeAndTooManyWaitingOnesAreRefused) {
    Trace trace;
    CredentialGate gate(trace, [](std::uint32_t) {});
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int inside = 0, mostInside = 0, ran = 0;
    const auto check = [&] {
        std::unique_lock held(lock);
        ++ran;
        mostInside = std::max(mostInside, ++inside);
        changed.wait(held, [&] { return open; });
        --inside;
        return false;
    };

    std::vector<std::thread> askers;
    for (int i = 0; i < CredentialGate::kMostPending; ++i)
        askers.emplace_back([&] { gate.Check(check); });
    // The first is being checked, the others wait their turn.
    while (gate.Pending() < CredentialGate::kMostPending)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool extraRan = false;
    EXPECT_FALSE(gate.Check([&] { return extraRan = true; }));
    EXPECT_FALSE(extraRan) << "refused without being checked";

    {
        std::lock_guard held(lock);
        open = true;
    }
    changed.notify_all();
    for (auto& asker : askers)
        asker.join();
    EXPECT_EQ(ran, CredentialGate::kMostPending);
    EXPECT_EQ(mostInside, 1);
    EXPECT_EQ(gate.Pending(), 0);
}

} // namespace
} // namespace pontix
