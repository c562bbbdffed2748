#include "link_instance.h"
#include "sim/bridge_server.h"
#include "sim/bridge_simulator.h"
#include "sim/fault_spec.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <iostream>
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

    struct Exchange {
        bool arrived = false;
        std::vector<MessageDigest> sentToB, sentToA, gotB, gotA;
        std::string counts;
    };

    // Sends the sizes both ways at once and collects what each side received of them.
    Exchange SendBothWays(const std::vector<std::size_t>& sizes, std::uint32_t firstSequence,
                          int waitSeconds = 60) {
        Exchange result;
        const auto alreadyAtB = b->ServerKernel().With(kRequest).size();
        const auto alreadyAtA = a->ClientKernel().With(kAnswer).size();
        std::thread senderA([&] {
            std::uint32_t sequence = firstSequence;
            for (std::size_t size : sizes) {
                const auto message = MakeTestMessage(kRequest, sequence++, size);
                result.sentToB.push_back(DigestOf(message));
                a->Send(message);
            }
        });
        std::thread senderB([&] {
            std::uint32_t sequence = firstSequence + 1000;
            for (std::size_t size : sizes) {
                const auto message = MakeTestMessage(kAnswer, sequence++, size);
                result.sentToA.push_back(DigestOf(message));
                b->Send(message);
            }
        });
        senderA.join();
        senderB.join();
        const std::size_t wantB = alreadyAtB + sizes.size(), wantA = alreadyAtA + sizes.size();
        result.arrived = WaitFor(
            [&] {
                return b->ServerKernel().With(kRequest).size() >= wantB &&
                       a->ClientKernel().With(kAnswer).size() >= wantA;
            },
            waitSeconds);
        if (result.arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(200)); // duplicates would show
        result.gotB = b->ServerKernel().With(kRequest);
        result.gotA = a->ClientKernel().With(kAnswer);
        result.gotB.erase(result.gotB.begin(),
                          result.gotB.begin() + static_cast<std::ptrdiff_t>(alreadyAtB));
        result.gotA.erase(result.gotA.begin(),
                          result.gotA.begin() + static_cast<std::ptrdiff_t>(alreadyAtA));
        result.counts = "received " + std::to_string(result.gotB.size()) + "/" +
                        std::to_string(sizes.size()) + " at B and " +
                        std::to_string(result.gotA.size()) + "/" + std::to_string(sizes.size()) +
                        " at A; link-down reports A " + std::to_string(a->Services().offline) +
                        ", B " + std::to_string(b->Services().offline);
        return result;
    }

    // Each side receives exactly what the other sent, intact and in order.
    void ExchangeBothWays(const std::vector<std::size_t>& sizes, std::uint32_t firstSequence) {
        const Exchange exchange = SendBothWays(sizes, firstSequence);
        ASSERT_TRUE(exchange.arrived) << exchange.counts;
        EXPECT_EQ(exchange.gotB, exchange.sentToB);
        EXPECT_EQ(exchange.gotA, exchange.sentToA);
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
    std::string error;
    const auto spec = sim::ParseFaultSpec(GetParam(), error);
    ASSERT_TRUE(spec) << error;
    const auto kind = static_cast<std::size_t>(spec->kind);
    EXPECT_GT(simulator.Stats(0).faults[kind] + simulator.Stats(1).faults[kind], 0u)
        << "the fault never struck: " << simulator.StatsText();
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
    const int loginsBefore = a->Services().logins;
    ASSERT_TRUE(WaitFor([&] { return a->Services().offline.load() > 0; }))
        << "A was not told that the link went down";
    server.ControlLine("clear-faults");
    // A's logged-in flag lags until its main thread has handled the link-down; a new login
    // is what shows the link came back.
    ASSERT_TRUE(WaitFor([&] { return a->Services().logins > loginsBefore; }))
        << "A did not log in again";
    // A port that comes back may drop once more while it settles, and a link-down empties
    // the queues by design; what must hold is that nothing is lost while the link stays up.
    for (std::uint32_t attempt = 0;; ++attempt) {
        ASSERT_TRUE(WaitFor([&] { return a->LoggedIn() && b->LoggedIn(); }))
            << "the link did not come back";
        EXPECT_FALSE(a->Exited());
        EXPECT_FALSE(b->Exited());
        const int downsBefore = a->Services().offline + b->Services().offline;
        const Exchange exchange = SendBothWays({10, 200000}, 500 + 10 * attempt, 20);
        const int downsAfter = a->Services().offline + b->Services().offline;
        if (!exchange.arrived)
            std::cout << "attempt " << attempt << ": " << exchange.counts << "\n";
        if (downsAfter == downsBefore || attempt == 2) {
            ASSERT_TRUE(exchange.arrived) << exchange.counts;
            EXPECT_EQ(exchange.gotB, exchange.sentToB);
            EXPECT_EQ(exchange.gotA, exchange.sentToA);
            break;
        }
    }
}

TEST_F(LinkE2e, AnUnplugIsReportedAndTheLinkComesBackWithThePort) {
    StartBoth();
    ExchangeBothWays({10, 70000}, 700);
    const int loginsBefore = a->Services().logins;
    const std::string reply = server.ControlLine("unplug B 1000");
    ASSERT_EQ(reply.rfind("OK", 0), 0u) << reply;
    ASSERT_TRUE(WaitFor([&] { return a->Services().offline.load() > 0; }))
        << "A was not told that the link went down";
    ASSERT_TRUE(WaitFor([&] { return simulator.IsPlugged(1); }));
    if (b->Exited()) {
        // B saw its bridge vanish and closed, as with the device removed.
        EXPECT_EQ(b->Stop(), static_cast<int>(ExitCode::NoBridge));
        b = std::make_unique<LinkInstance>(server.PortPath(1), dir / "b2");
        std::filesystem::create_directories(dir / "b2");
        b->Start();
    }
    ASSERT_TRUE(WaitFor([&] { return a->Services().logins > loginsBefore; }))
        << "A did not log in again";
    for (std::uint32_t attempt = 0;; ++attempt) {
        ASSERT_TRUE(WaitFor([&] { return a->LoggedIn() && b->LoggedIn(); }))
            << "the link did not come back";
        const int downsBefore = a->Services().offline + b->Services().offline;
        const Exchange exchange = SendBothWays({10, 200000}, 800 + 10 * attempt, 20);
        const int downsAfter = a->Services().offline + b->Services().offline;
        if (!exchange.arrived)
            std::cout << "attempt " << attempt << ": " << exchange.counts << "\n";
        if (downsAfter == downsBefore || attempt == 2) {
            ASSERT_TRUE(exchange.arrived) << exchange.counts;
            EXPECT_EQ(exchange.gotB, exchange.sentToB);
            EXPECT_EQ(exchange.gotA, exchange.sentToA);
            break;
        }
    }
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

TEST(LinkE2eGenerationZero, AHighSpeedPortStaysHighSpeedOnceLoggedIn) {
    // A generation-0 bridge tells the port speed only when it is taken into service (the
    // simulator's ports run at high speed); refreshing the speeds at the login must keep it.
    ScratchDir dir{"link-e2e-gen0"};
    sim::SimulatorConfig config;
    config.generation = 0;
    sim::BridgeSimulator simulator(config);
    sim::BridgeServer server(simulator, dir.path().string());
    ASSERT_EQ(server.Start(), 0u);
    LinkInstance a(server.PortPath(0), dir.path() / "a"), b(server.PortPath(1), dir.path() / "b");
    a.Start();
    b.Start();
    ASSERT_TRUE(WaitFor([&] { return a.LoggedIn() && b.LoggedIn(); }));
    EXPECT_TRUE(a.App().Link().State().localHighSpeed.load());
    EXPECT_TRUE(b.App().Link().State().localHighSpeed.load());
    a.Stop();
    b.Stop();
    server.Stop();
}

} // namespace
} // namespace pontix::test
