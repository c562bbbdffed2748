// Two engines, one per simulator port, exchange frames both ways while the simulator
// injects one kind of fault at a time. Each host runs a small model of the link's
// transmit-line state machine on its own thread.
#include "device/engine_status.h"
#include "simulator_fixture.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <set>
#include <thread>
#include <vector>

namespace pontix::test {
namespace {

namespace st = engine_status;
using Frame = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

Frame MakeFrame(uint32_t number, uint8_t direction) {
    Frame frame(65536);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 31 + number * 7 + direction);
    frame[0] = static_cast<uint8_t>(number);
    frame[1] = static_cast<uint8_t>(number >> 8);
    frame[2] = direction;
    frame[3] = 0;
    std::copy(frame.begin(), frame.begin() + 20, frame.end() - 20);
    return frame;
}

class Host {
public:
    Host(CZevEng& engine, std::vector<Frame> toSend) : m_engine(engine) {
        m_toSend.assign(toSend.begin(), toSend.end());
    }

    void Run(const std::atomic<bool>& stop) {
        uint8_t answer[16];
        while (!stop.load()) {
            const uint16_t announce = static_cast<uint16_t>(std::min<size_t>(m_toSend.size(), 448));
            const uint16_t code = m_engine.zev_GetState(3, announce, answer);
            if (code != 0) {
                m_codes.insert(code);
                if (code == st::kResendLast)
                    Requeue();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            m_states.insert(answer[0]);
            switch (answer[0]) {
            case 5:
                Receive(answer[1] * 256 + answer[2]);
                break;
            case 6:
                Send(1);
                break;
            case 7:
                Send(announce);
                break;
            case 9:
                Requeue();
                break;
            case 10:
                m_backup.reset();
                break;
            default:
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    std::vector<Frame> received;
    std::set<uint16_t> Codes() const { return m_codes; }
    std::set<uint8_t> States() const { return m_states; }
    bool AllSent() const { return m_toSend.empty(); }

private:
    void Requeue() {
        if (m_backup) {
            m_toSend.push_front(std::move(*m_backup));
            m_backup.reset();
        }
    }

    void Send(size_t count) {
        while (count > 0 && !m_toSend.empty()) {
            const uint16_t code = m_engine.zev_TxWrite_1(m_toSend.front().data(), 65536);
            if (code == 0) {
                m_backup = std::move(m_toSend.front());
                m_toSend.pop_front();
                --count;
                continue;
            }
            m_codes.insert(code);
            if (code == st::kRetry)
                continue;
            if (code == st::kResendLast)
                Requeue();
            if (code == st::kLastArrived)
                m_backup.reset();
            return;
        }
    }

    void Receive(int count) {
        Frame buffer(65536);
        int resends = 0;
        while (count > 0) {
            const uint16_t code = m_engine.zev_TxRead_1(buffer.data());
            if (code == 0) {
                received.push_back(buffer);
                --count;
                resends = 0;
                continue;
            }
            m_codes.insert(code);
            if ((code == st::kTornFrame || code == st::kTimeout) && resends++ < 5) {
                m_engine.zev_SetResendFlag();
                continue;
            }
            if (code == st::kRepeatedFrame || code == st::kAllZeroFrame) {
                --count;
                continue;
            }
            return;
        }
    }

    CZevEng& m_engine;
    std::deque<Frame> m_toSend;
    std::optional<Frame> m_backup;
    std::set<uint16_t> m_codes;
    std::set<uint8_t> m_states;
};

struct FaultCase {
    const char* name;
    const char* spec; // empty: no fault
    bool userMode;
    std::set<uint16_t> anyOfCodes; // at least one of these reached a host
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameExchange : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FrameExchange, EveryFrameArrivesIntactAndInOrder) {
    const FaultCase& c = GetParam();
    RunningSimulator running;
    if (*c.spec != 0) {
        std::string error;
        auto spec = sim::ParseFaultSpec(c.spec, error);
        ASSERT_TRUE(spec) << error;
        running.simulator.AddFault(*spec);
    }
    const auto transport =
        c.userMode ? BridgeAccess::Transport::UserMode : BridgeAccess::Transport::PassThrough;
    SimulatorPortAccess access(running.server, transport, 2048);
    Trace trace;
    EngineShared sharedA, sharedB;
    CZevEng engineA(trace, access, sharedA, UMEngine::Options{0});
    CZevEng engineB(trace, access, sharedB, UMEngine::Options{0});
    for (CZevEng* engine : {&engineA, &engineB}) {
        ASSERT_EQ(engine->OpenDevice(engine == &engineA ? 'A' : 'B'), 1);
        ASSERT_EQ(engine->zev_Is6511(), 1);
        ASSERT_EQ(engine->Generation(), 1u);
        ASSERT_EQ(engine->zev_SetControl(4, 1600), 1);
        ASSERT_EQ(engine->zev_SetControl(5, 127), 1);
    }

    constexpr uint32_t kFrames = 64;
    std::vector<Frame> aToB, bToA;
    for (uint32_t n = 1; n <= kFrames; ++n) {
        aToB.push_back(MakeFrame(n, 0xAB));
        bToA.push_back(MakeFrame(n, 0xBA));
    }
    Host hostA(engineA, aToB), hostB(engineB, bToA);
    std::atomic<bool> stop{false};
    std::thread threadA([&] { hostA.Run(stop); });
    std::thread threadB([&] { hostB.Run(stop); });
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline &&
           (hostA.received.size() < kFrames || hostB.received.size() < kFrames ||
            !hostA.AllSent() || !hostB.AllSent()))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A little longer, so that a duplicate would show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    threadA.join();
    threadB.join();

    EXPECT_EQ(hostB.received.size(), aToB.size());
    EXPECT_EQ(hostA.received.size(), bToA.size());
    EXPECT_TRUE(hostB.received == aToB) << "frames A to B damaged, lost or out of order";
    EXPECT_TRUE(hostA.received == bToA) << "frames B to A damaged, lost or out of order";
    if (!c.anyOfCodes.empty()) {
        std::set<uint16_t> seen = hostA.Codes();
        seen.merge(hostB.Codes());
        for (uint8_t state : hostA.States())
            seen.insert(0x1000 + state);
        for (uint8_t state : hostB.States())
            seen.insert(0x1000 + state);
        bool any = false;
        for (uint16_t code : c.anyOfCodes)
            any = any || seen.count(code) != 0;
        EXPECT_TRUE(any) << "the fault never reached a host with its code";
    }
}

// 0x1000 + n stands for state answer n.
const FaultCase kCases[] = {
    {"none", "", false, {}},
    {"torn", "torn,rate=0.15,seed=3", false, {st::kTornFrame}},
    {"read_timeout", "read-timeout,rate=0.15,seed=4", false, {st::kTimeout}},
    {"repeat", "repeat,rate=0.15,seed=5", false, {st::kRepeatedFrame}},
    {"write_retry", "write-retry,rate=0.15,seed=6", false, {st::kRetry}},
    {"lost", "lost,rate=0.1,seed=7", false, {st::kResendLast, 0x1009}},
    {"link_down", "link-down,rate=0.05,seed=8,ms=30", false, {st::kLinkDown10, st::kLinkDown}},
    {"unplug", "unplug,rate=0.03,seed=9,ms=30", false, {st::kNoDevice}},
    {"mailbox_none", "", true, {}},
    {"mailbox_torn", "torn,rate=0.15,seed=3", true, {st::kTornFrame}},
    {"mailbox_read_timeout", "read-timeout,rate=0.15,seed=4", true, {st::kReadTimeout}},
    {"mailbox_repeat", "repeat,rate=0.15,seed=5", true, {st::kRepeatedFrame}},
    {"mailbox_write_retry", "write-retry,rate=0.15,seed=6", true, {st::kRetry}},
    {"mailbox_lost", "lost,rate=0.1,seed=7", true, {st::kResendLast, 0x1009}},
    {"mailbox_link_down",
     "link-down,rate=0.05,seed=8,ms=30",
     true,
     {st::kLinkDown10, st::kLinkDown}},
};

INSTANTIATE_TEST_SUITE_P(Faults, FrameExchange, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pontix::test
