// The bridge forgets a host's presence when the host stays silent past its link time-out
// or its port drops; nothing in the link's state machine announces it again, so the
// engine does.
#include "device/virtual_cd.h"
#include "simulator_fixture.h"

#include <thread>

namespace pontix::test {
namespace {

class PresenceRestore : public ::testing::Test {
protected:
    void SetUp() override {
        for (CZevEng* engine : {&a, &b}) {
            ASSERT_EQ(engine->OpenDevice(engine == &a ? 'A' : 'B'), 1);
            ASSERT_EQ(engine->zev_Is6511(), 1);
            ASSERT_EQ(engine->zev_SetControl(5, 127), 1);
        }
    }
    uint8_t StateOf(CZevEng& engine) {
        uint8_t answer[16] = {};
        EXPECT_EQ(engine.zev_GetState(3, 0, answer), 0);
        return answer[0];
    }

    RunningSimulator running;
    SimulatorPortAccess access{running.server, BridgeAccess::Transport::PassThrough, 2048};
    Trace trace;
    EngineShared sharedA, sharedB;
    CZevEng a{trace, access, sharedA};
    CZevEng b{trace, access, sharedB};
};

TEST_F(PresenceRestore, AfterASilenceLongerThanTheLinkTimeout) {
    ASSERT_EQ(a.zev_SetControl(4, 40), 1); // 200 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(StateOf(b), 0) << "the bridge dropped A's presence";
    EXPECT_EQ(StateOf(a), 4); // A polls again, announcing itself first
    EXPECT_EQ(StateOf(b), 4);
}

TEST_F(PresenceRestore, AfterThePortWasUnplugged) {
    running.simulator.Unplug(0, 0);
    uint8_t answer[16];
    EXPECT_EQ(a.zev_GetState(3, 0, answer), 2);
    running.simulator.Replug(0);
    EXPECT_EQ(StateOf(b), 0);
    EXPECT_EQ(StateOf(a), 4);
    EXPECT_EQ(StateOf(b), 4);
}

TEST(VirtualCdOnSimulator, BridgeWithoutFlashGetsItsCdDescription) {
    sim::SimulatorConfig config;
    config.flash = false;
    RunningSimulator running(config);
    SimulatorPortAccess access(running.server, BridgeAccess::Transport::PassThrough, 2048);
    Trace trace;
    EngineShared shared;
    CZevEng portA(trace, access, shared), portB(trace, access, shared);
    ASSERT_EQ(portA.OpenDevice('A'), 1);
    ASSERT_EQ(portA.zev_Is6511(), 1);
    ASSERT_EQ(portB.OpenDevice('B'), 1);
    ASSERT_EQ(portB.zev_Is6511(), 1);
    EXPECT_TRUE(SetUpVirtualCd(portA, "/nonexistent/Kestrune.ISO", "")) << "site 0 serves the CD";
    EXPECT_FALSE(SetUpVirtualCd(portB, "/nonexistent/Kestrune.ISO", ""));
    const uint64_t before = running.simulator.Stats(0).commands;
    UploadCdImage(portA, 0, 300); // a missing image uploads zero blocks, 128 a command
    EXPECT_EQ(running.simulator.Stats(0).commands, before + 3);
}

} // namespace
} // namespace pontix::test
