#include "sim/bridge_simulator.h"

#include <gtest/gtest.h>
#include <thread>

namespace pontix::sim {
namespace {

namespace wire = platform::simwire;
using platform::ScsiDirection;

constexpr int A = 0, B = 1;

struct Reply {
    wire::Answer answer;
    std::vector<uint8_t> data;
};

class Model : public ::testing::Test {
protected:
    Reply Send(int port, std::initializer_list<uint8_t> head, ScsiDirection direction,
               uint32_t length, std::vector<uint8_t> out = {}) {
        wire::Request request;
        request.cdbLength = 16;
        std::copy(head.begin(), head.end(), request.cdb.begin());
        request.cdb[14] = 'Z';
        request.cdb[15] = 'E';
        request.direction = direction;
        request.length = length;
        request.timeoutSeconds = 5;
        if (direction == ScsiDirection::Out && out.empty())
            out.assign(length, 0);
        Reply reply;
        reply.data = std::move(out);
        reply.answer = sim.Execute(port, request, reply.data).answer;
        return reply;
    }
    // State query with the announcement; returns state byte and b1..b2.
    std::tuple<int, int> State(int port, uint16_t announce) {
        Reply reply = Send(port, {0xD8, 0x00, 0x03, uint8_t(announce >> 8), uint8_t(announce)},
                           ScsiDirection::In, 16);
        EXPECT_EQ(reply.answer.status, 0);
        EXPECT_EQ(reply.answer.transferred, 16u);
        return {reply.data[0], reply.data[1] * 256 + reply.data[2]};
    }
    void Present(int port) {
        sim.Attach(port);
        Send(port, {0xD8, 0x01, 0x05, 0x00, 127}, ScsiDirection::None, 0);
    }
    void Write(int port) { Send(port, {0xD9, 0x2A, 0xFF}, ScsiDirection::Out, 65536); }

    SimulatorConfig Small() {
        SimulatorConfig config;
        config.queueFrames = 4;
        return config;
    }
    BridgeSimulator sim{Small()};
};

TEST_F(Model, StateAnswersFollowTheirPrecedence) {
    sim.Attach(A);
    EXPECT_EQ(State(A, 0), std::make_tuple(0, 0)); // nobody on the other port
    Present(B);
    EXPECT_EQ(State(A, 0), std::make_tuple(4, 0x7F)); // idle, healthy link
    Present(A);
    EXPECT_EQ(State(A, 3), std::make_tuple(7, 0)); // room for all three
    Write(A);
    Write(A);
    EXPECT_EQ(State(A, 3), std::make_tuple(6, 0)); // room for fewer
    Write(A);
    Write(A);
    EXPECT_EQ(State(A, 3), std::make_tuple(4, 0x7F)); // no room at all
    EXPECT_EQ(Send(A, {0xD9, 0x2A, 0xFF}, ScsiDirection::Out, 65536).answer.sense[12], 0x87);

    // Frames for B and frames offered by B: the answers alternate.
    EXPECT_EQ(State(B, 0), std::make_tuple(5, 4));
    const auto first = State(B, 1), second = State(B, 1);
    EXPECT_NE(std::get<0>(first), std::get<0>(second));

    // An indication comes before everything else.
    sim.Indicate(B, 9);
    EXPECT_EQ(std::get<0>(State(B, 1)), 9);

    sim.SetNetworkMode(B, true);
    EXPECT_EQ(State(A, 0), std::make_tuple(4, 0));
}

TEST_F(Model, PresenceWordAndLinkTimeout) {
    Present(A);
    sim.Attach(B);
    Reply word = Send(A, {0xD8, 0x00, 0x05}, ScsiDirection::In, 8);
    EXPECT_EQ(word.answer.transferred, 2u);
    EXPECT_EQ(word.data[1], 0);
    Present(B);
    word = Send(A, {0xD8, 0x00, 0x05}, ScsiDirection::In, 8);
    EXPECT_EQ(word.data[1], 0x7F);

    Send(B, {0xD8, 0x01, 0x04, 0x00, 2}, ScsiDirection::None, 0); // 10 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(std::get<0>(State(A, 0)), 0) << "B stayed silent past its link time-out";
    sim.Detach(A);
    EXPECT_FALSE(sim.IsPresent(A)) << "a detached port has no presence";
}

TEST_F(Model, FramesPassInOrderAndReadingAnEmptyQueueTimesOut) {
    Present(A);
    Present(B);
    for (uint8_t n = 1; n <= 3; ++n)
        Send(A, {0xD9, 0x2A, 0xFF}, ScsiDirection::Out, 65536, std::vector<uint8_t>(65536, n));
    for (uint8_t n = 1; n <= 3; ++n) {
        Reply frame = Send(B, {0xD9, 0x28, 0x64}, ScsiDirection::In, 65536);
        ASSERT_EQ(frame.answer.transferred, 65536u);
        EXPECT_EQ(frame.data[0], n);
        EXPECT_EQ(frame.data[65535], n);
    }
    Reply none = Send(B, {0xD9, 0x28, 0x64}, ScsiDirection::In, 65536);
    EXPECT_EQ(none.answer.status, 2);
    EXPECT_EQ(none.answer.sense[12], 0x83);
    EXPECT_EQ(sim.Stats(A).framesWritten, 3u);
    EXPECT_EQ(sim.Stats(B).framesRead, 3u);
    // The waits of the frames read on B are kept; taking them starts the longest again.
    EXPECT_GE(sim.Stats(B).longestFrameWaitUs, sim.Stats(B).lastFrameWaitUs);
    EXPECT_NE(sim.TakeFrameWaitsText().find("port B frame wait: last "), std::string::npos);
    EXPECT_EQ(sim.Stats(B).longestFrameWaitUs, 0u);
    EXPECT_EQ(sim.Stats(A).lastFrameWaitUs, 0u) << "nothing was read on A";
}

TEST_F(Model, IdentifyAndUnknownCommands) {
    sim.Attach(B);
    Reply identify = Send(B, {0xF0, 0x00, 0x00}, ScsiDirection::In, 36);
    const uint8_t signature[5] = {0x00, 0x00, 0x66, 0x22, 0x00};
    EXPECT_TRUE(std::equal(signature, signature + 5, identify.data.begin()));
    EXPECT_EQ(std::string(identify.data.begin() + 6, identify.data.begin() + 12), "080822");
    EXPECT_EQ(identify.data[13], 1); // port B is site 1
    EXPECT_EQ(identify.data[21], 0x20);
    Reply bad = Send(B, {0xD7, 0x00}, ScsiDirection::None, 0);
    EXPECT_EQ(bad.answer.sense[2], 5);
    EXPECT_EQ(bad.answer.sense[12], 0x20);
}

TEST(ModelFaults, SameSeedStrikesTheSameCommands) {
    auto run = [](uint64_t seed) {
        BridgeSimulator sim;
        FaultSpec torn;
        torn.kind = FaultKind::TornFrame;
        torn.rate = 0.3;
        torn.seed = seed;
        sim.AddFault(torn);
        sim.Attach(A);
        sim.Attach(B);
        std::vector<int> pattern;
        for (int i = 0; i < 40; ++i) {
            wire::Request write;
            write.cdbLength = 16;
            write.cdb = {0xD9, 0x2A, 0xFF};
            write.cdb[14] = 'Z';
            write.cdb[15] = 'E';
            write.direction = ScsiDirection::Out;
            write.length = 65536;
            std::vector<uint8_t> frame(65536, 1);
            sim.Execute(A, write, frame);
            wire::Request read = write;
            read.cdb = {0xD9, 0x28, 0x64};
            read.cdb[14] = 'Z';
            read.cdb[15] = 'E';
            read.direction = ScsiDirection::In;
            std::vector<uint8_t> data;
            sim.Execute(B, read, data);
            pattern.push_back(data[65516 + 8] != 1);
        }
        return pattern;
    };
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));
}

TEST(FaultSpecText, ParsesSettingsAndRefusesNonsense) {
    std::string error;
    auto spec = ParseFaultSpec("link-down,port=B,dir=write,rate=0.25,seed=9,ms=40", error);
    ASSERT_TRUE(spec) << error;
    EXPECT_EQ(spec->kind, FaultKind::LinkDown);
    EXPECT_FALSE(spec->onPort[0]);
    EXPECT_TRUE(spec->onPort[1]);
    EXPECT_EQ(spec->direction, FaultDirection::Write);
    EXPECT_DOUBLE_EQ(spec->rate, 0.25);
    EXPECT_EQ(spec->seed, 9u);
    EXPECT_EQ(spec->durationMs, 40u);
    for (const char* bad : {"", "melt", "torn,rate=2", "torn,port=C", "torn,seed=-1", "torn,x",
                            "torn,dir=up", "torn,ms=99999999", "torn,rate=0.1x"})
        EXPECT_FALSE(ParseFaultSpec(bad, error)) << bad;
}

} // namespace
} // namespace pontix::sim
