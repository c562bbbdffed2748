#include "link_instance.h"
#include "sim/bridge_server.h"
#include "sim/bridge_simulator.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pontix::test {
namespace {

constexpr std::uint8_t kRequest = 0x30; // A -> B, reaches B's server kernel
constexpr std::uint8_t kAnswer = 0xB0;  // B -> A, reaches A's client kernel

// A simulator on sockets and two complete instances, one on each port.
class LinkE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.Start(), 0u);
        a = std::make_unique<LinkInstance>(server.PortPath(0), dir / "a");
        b = std::make_unique<LinkInstance>(server.PortPath(1), dir / "b");
        std::filesystem::create_directories(dir / "a");
        std::filesystem::create_directories(dir / "b");
    }
    void TearDown() override {
        a.reset();
        b.reset();
        server.Stop();
    }

    void StartBoth() {
        a->Start();
        b->Start();
        ASSERT_TRUE(WaitFor([&] { return a->LoggedIn() && b->LoggedIn(); }))
            << "the link did not come up";
    }

    // Sends the sizes both ways at once and checks that each side received exactly
    // them, intact and in order.
    void ExchangeBothWays(const std::vector<std::size_t>& sizes, std::uint32_t firstSequence) {
        std::vector<MessageDigest> toB, toA;
        const auto alreadyAtB = b->ServerKernel().With(kRequest).size();
        const auto alreadyAtA = a->ClientKernel().With(kAnswer).size();
        std::thread senderA([&] {
            std::uint32_t sequence = firstSequence;
            for (std::size_t size : sizes) {
                const auto message = MakeTestMessage(kRequest, sequence++, size);
                toB.push_back(DigestOf(message));
                a->Send(message);
            }
        });
        std::thread senderB([&] {
            std::uint32_t sequence = firstSequence + 1000;
            for (std::size_t size : sizes) {
                const auto message = MakeTestMessage(kAnswer, sequence++, size);
                toA.push_back(DigestOf(message));
                b->Send(message);
            }
        });
        senderA.join();
        senderB.join();
        const std::size_t wantB = alreadyAtB + sizes.size(), wantA = alreadyAtA + sizes.size();
        ASSERT_TRUE(WaitFor([&] {
            return b->ServerKernel().With(kRequest).size() >= wantB &&
                   a->ClientKernel().With(kAnswer).size() >= wantA;
        })) << "received "
            << b->ServerKernel().With(kRequest).size() << "/" << wantB << " and "
            << a->ClientKernel().With(kAnswer).size() << "/" << wantA;
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // duplicates would show
        auto gotB = b->ServerKernel().With(kRequest);
        auto gotA = a->ClientKernel().With(kAnswer);
        gotB.erase(gotB.begin(), gotB.begin() + static_cast<std::ptrdiff_t>(alreadyAtB));
        gotA.erase(gotA.begin(), gotA.begin() + static_cast<std::ptrdiff_t>(alreadyAtA));
        EXPECT_EQ(gotB, toB);
        EXPECT_EQ(gotA, toA);
    }

    ScratchDir dir{"link-e2e"};
    sim::BridgeSimulator simulator;
    sim::BridgeServer server{simulator, dir.path().string()};
    std::unique_ptr<LinkInstance> a, b;
};

const std::vector<std::size_t> kSizes = {1,       2,      100,     20000, 65495,  65496,
                                         65497,   131000, 150000,  5,     300000, 1 << 20,
                                         4 << 20, 17,     8381312, 65496};

TEST_F(LinkE2e, MessagesOfEverySizeArriveIntactAndInOrderBothWaysAtOnce) {
    StartBoth();
    ExchangeBothWays(kSizes, 1);
}

TEST_F(LinkE2e, A64MiBMessageArrivesWhole) {
    StartBoth();
    ExchangeBothWays({64u << 20, 3}, 50);
}

class LinkE2eFaults : public LinkE2e, public ::testing::WithParamInterface<const char*> {};

TEST_P(LinkE2eFaults, NothingIsLostDuplicatedOrReordered) {
    StartBoth();
    const std::string reply = server.ControlLine(std::string("fault ") + GetParam());
    ASSERT_EQ(reply.rfind("OK", 0), 0u) << reply;
    ExchangeBothWays({1, 70000, 100, 300000, 65496, 2 << 20, 9, 150000, 40, 65497}, 100);
    ExchangeBothWays({500000, 3, 65496, 1 << 20}, 200);
}

INSTANTIATE_TEST_SUITE_P(Simulator, LinkE2eFaults,
                         ::testing::Values("torn,dir=read,rate=0.1,seed=3",
                                           "read-timeout,dir=read,rate=0.05,seed=4",
                                           "repeat,dir=read,rate=0.1,seed=5",
                                           "write-retry,dir=write,rate=0.1,seed=6",
                                           "lost,dir=write,rate=0.05,seed=7"));

TEST_F(LinkE2e, OneSideAloneThenTheOtherBringsTheLinkUp) {
    a->Start();
    // Alone, A only ever hears an idle bridge.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_FALSE(a->LoggedIn());
    EXPECT_FALSE(a->Exited());
    b->Start();
    ASSERT_TRUE(WaitFor([&] { return a->LoggedIn() && b->LoggedIn(); }));
    ExchangeBothWays({10, 100000}, 300);
}

TEST_F(LinkE2e, LinkDownIsReportedAndTheLinkComesBack) {
    StartBoth();
    ExchangeBothWays({10, 70000}, 400);
    // B's port drops for longer than the half second of silence after which A calls the
    // link down. Traffic in flight then is lost with the link, so it has codes of its own.
    const std::string reply = server.ControlLine("fault link-down,port=B,dir=both,rate=1,ms=1500");
    ASSERT_EQ(reply.rfind("OK", 0), 0u) << reply;
    for (std::uint32_t i = 0; i < 4; ++i) {
        a->Send(MakeTestMessage(kRequest + 1, 450 + i, 200000));
        b->Send(MakeTestMessage(kAnswer + 1, 460 + i, 200000));
    }
    ASSERT_TRUE(WaitFor([&] { return a->Services().offline.load() > 0; }))
        << "A was not told that the link went down";
    server.ControlLine("clear-faults");
    ASSERT_TRUE(WaitFor([&] { return a->LoggedIn() && b->LoggedIn(); }))
        << "the link did not come back";
    EXPECT_FALSE(a->Exited());
    EXPECT_FALSE(b->Exited());
    ExchangeBothWays({10, 200000}, 500);
}

TEST_F(LinkE2e, StoppingOneSideIsSeenAsLinkDownByTheOther) {
    StartBoth();
    EXPECT_EQ(b->Stop(), 0);
    ASSERT_TRUE(WaitFor([&] { return !a->LoggedIn(); }));
    EXPECT_GT(a->Services().offline.load(), 0);
    b = std::make_unique<LinkInstance>(server.PortPath(1), dir / "b");
    b->Start();
    ASSERT_TRUE(WaitFor([&] { return a->LoggedIn() && b->LoggedIn(); }));
    ExchangeBothWays({33, 66000}, 600);
}

} // namespace
} // namespace pontix::test
