#include "device/engine_status.h"
#include "device/zev_eng.h"
#include "fake_bridge_access.h"

#include <gtest/gtest.h>
#include <vector>

namespace pontix {
namespace {

using platform::LoopbackScsiTarget;
using platform::ScsiDirection;
namespace st = engine_status;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<CZevEng>(trace, access, shared);
        ASSERT_EQ(engine->OpenDevice('E'), 1);
    }
    LoopbackScsiTarget& device() { return access.loopback; }
    std::vector<uint8_t> LastCdb() { return device().Commands().back().cdb; }

    static std::vector<uint8_t> Cdb(std::initializer_list<uint8_t> head) {
        std::vector<uint8_t> cdb(16, 0);
        std::copy(head.begin(), head.end(), cdb.begin());
        cdb[14] = 'Z';
        cdb[15] = 'E';
        return cdb;
    }

    // A frame whose header (numbered n) is repeated in the trailer.
    static std::vector<uint8_t> Frame(uint32_t n) {
        std::vector<uint8_t> frame(65536, 0x5A);
        for (int i = 0; i < 20; ++i)
            frame[i] = static_cast<uint8_t>(i + 1);
        frame[0] = static_cast<uint8_t>(n);
        frame[1] = static_cast<uint8_t>(n >> 8);
        frame[2] = frame[3] = 0;
        std::copy(frame.begin(), frame.begin() + 20, frame.end() - 20);
        return frame;
    }

    Trace trace;
    EngineShared shared;
    test::FakeBridgeAccess access;
    std::unique_ptr<CZevEng> engine;
};

TEST_F(EngineTest, EverySenseRowMapsToItsCode) {
    struct Row {
        uint8_t key, asc, ascq;
        uint16_t code;
    };
    const Row rows[] = {
        {0, 0x00, 0x00, 4},      {0, 0x00, 0x02, 2},      {2, 0x3A, 0x00, 5},  {5, 0x20, 0x00, 6},
        {5, 0x24, 0x00, 7},      {6, 0x28, 0x00, 8},      {6, 0x3F, 0x0E, 9},  {7, 0x27, 0x00, 16},
        {9, 0x80, 0x00, 10},     {9, 0x81, 0x00, 11},     {9, 0x82, 0x00, 15}, {9, 0x83, 0x00, 18},
        {9, 0x84, 0x00, 13},     {9, 0x85, 0x00, 19},     {9, 0x86, 0x00, 14}, {9, 0x87, 0x00, 23},
        {9, 0x88, 0x00, 24},     {9, 0x89, 0x00, 25},     {9, 0x90, 0xA3, 29}, {9, 0x91, 0x90, 26},
        {9, 0x91, 0x91, 27},     {0xF9, 0x91, 0x90, 26}, // only the low four bits are the key
        {9, 0x91, 0x92, 0xFFFF}, {3, 0x11, 0x00, 0xFFFF},
    };
    const auto cdb = CZevEng::VendorCdb(0xD9, 0x39);
    for (const Row& row : rows) {
        device().Push(LoopbackScsiTarget::CheckCondition(row.key, row.asc, row.ascq));
        EXPECT_EQ(engine->DoCmd(cdb, ScsiDirection::None, nullptr, 0), row.code)
            << int(row.key) << "/" << std::hex << int(row.asc) << "/" << int(row.ascq);
    }
}

TEST_F(EngineTest, TransportOutcomesMapToStatusCodes) {
    struct Case {
        LoopbackScsiTarget::Reply reply;
        uint16_t code;
    };
    const Case cases[] = {
        {LoopbackScsiTarget::Status(0xFF), st::kFailure}, // untouched status is never success
        {LoopbackScsiTarget::TransportError(55), st::kNoDevice},
        {LoopbackScsiTarget::TransportError(170), st::kNoDevice},
        {LoopbackScsiTarget::TransportError(121), st::kTimeout},
        {LoopbackScsiTarget::TransportError(31), st::kFailure},
        {LoopbackScsiTarget::Good(), st::kSuccess},
    };
    const auto cdb = CZevEng::VendorCdb(0xD9, 0x39);
    for (const Case& c : cases) {
        device().Push(c.reply);
        EXPECT_EQ(engine->DoCmd(cdb, ScsiDirection::None, nullptr, 0), c.code);
        if (c.reply.result.transportError != 0) {
            EXPECT_EQ(engine->LastError(), c.reply.result.transportError);
        }
    }
}

TEST_F(EngineTest, VendorCommandsAreComposedByteForByte) {
    shared.controlSequence = 0x12345678;
    shared.transferSequence = 0x0000FFFF;
    uint8_t buffer[65536] = {};
    struct Case {
        const char* name;
        std::function<void()> run;
        std::vector<uint8_t> cdb;
        ScsiDirection direction;
        uint32_t length;
    };
    const std::vector<Case> cases = {
        {"control", [&] { engine->zev_SetControl(5, 127); },
         Cdb({0xD8, 0x01, 0x05, 0x00, 0x7F, 0x12, 0x34, 0x56, 0x78}), ScsiDirection::None, 0},
        {"control advances by 2", [&] { engine->zev_SetControl(4, 1600); },
         Cdb({0xD8, 0x01, 0x04, 0x06, 0x40, 0x12, 0x34, 0x56, 0x7A}), ScsiDirection::None, 0},
        {"state 3", [&] { engine->zev_GetState(3, 0x01C0, buffer); },
         Cdb({0xD8, 0x00, 0x03, 0x01, 0xC0}), ScsiDirection::In, 16},
        {"state 2", [&] { engine->zev_GetState(2, 0, buffer); }, Cdb({0xD8, 0x00, 0x02}),
         ScsiDirection::In, 8},
        {"frame read", [&] { engine->zev_TxRead_1(buffer); },
         Cdb({0xD9, 0x28, 0x64, 0, 0, 0x00, 0x01, 0x00, 0x00}), ScsiDirection::In, 65536},
        {"frame write", [&] { engine->zev_TxWrite_1(buffer, 65536); }, Cdb({0xD9, 0x2A, 0xFF}),
         ScsiDirection::Out, 65536},
        {"resend generation 0", [&] { engine->zev_SetResendFlag(); }, Cdb({0xD8, 0x00, 0x0B}),
         ScsiDirection::None, 0},
        {"queue full", [&] { engine->zev_RxQueueFullAck(); }, Cdb({0xD9, 0x39}),
         ScsiDirection::None, 0},
        {"D93A", [&] { engine->zev_D93A(buffer); }, Cdb({0xD9, 0x3A, 0x01}), ScsiDirection::In, 9},
        {"site", [&] { engine->zev_GetSite(); }, Cdb({0xF0, 0x04}), ScsiDirection::In, 2},
        {"disk in", [&] { engine->zev_DiskBlocksIn(buffer, 1024); }, Cdb({0xDA, 0x28, 0x64}),
         ScsiDirection::In, 1024},
        {"disk out", [&] { engine->zev_DiskBlocksOut(buffer, 512); }, Cdb({0xDA, 0x2A}),
         ScsiDirection::Out, 512},
        {"inquiry",
         [&] { engine->GenericDevice(); },
         {0x12, 0, 0, 0, 0x24, 0},
         ScsiDirection::In,
         36},
        {"test unit ready",
         [&] { engine->sys_TestUnitReady_1(); },
         {0, 0, 0, 0, 0, 0},
         ScsiDirection::None,
         0},
    };
    for (const Case& c : cases) {
        c.run();
        const auto command = device().Commands().back();
        EXPECT_EQ(command.cdb, c.cdb) << c.name;
        EXPECT_EQ(command.direction, c.direction) << c.name;
        EXPECT_EQ(command.length, c.length) << c.name;
        EXPECT_EQ(command.timeoutSeconds, 5u) << c.name;
    }
    // The write advanced the transfer counter without carrying it.
    EXPECT_EQ(shared.transferSequence.load(), 0x00010001u);
}

TEST_F(EngineTest, ResendCommandFollowsTheFirmwareGeneration) {
    auto identify = [&](const char* date) {
        std::vector<uint8_t> answer(36, 0);
        answer[2] = 0x66;
        answer[3] = 0x22;
        std::copy(date, date + 6, answer.begin() + 6);
        device().SetHandler([answer](const LoopbackScsiTarget::Command& command) {
            return LoopbackScsiTarget::Good(command.cdb[0] == 0xF0 ? answer
                                                                   : std::vector<uint8_t>(36, 0));
        });
        ASSERT_EQ(engine->zev_Is6511(), 1);
    };
    struct Case {
        const char* date;
        uint32_t generation;
        std::vector<uint8_t> cdb;
    };
    const Case cases[] = {{"080613", 0, Cdb({0xD8, 0x00, 0x0B})},
                          {"080822", 1, Cdb({0xD8, 0x01, 0x0B})},
                          {"090301", 2, Cdb({0xD8, 0x01, 0x0B})},
                          {"101010", 3, Cdb({})}};
    for (const Case& c : cases) {
        identify(c.date);
        EXPECT_EQ(engine->Generation(), c.generation);
        engine->zev_SetResendFlag();
        EXPECT_EQ(LastCdb(), c.cdb) << c.date;
    }
}

TEST_F(EngineTest, TornFrameIsReportedAndItsResendIsNotTakenForARepeat) {
    auto good = Frame(7);
    auto torn = good;
    torn[65516 + 5] ^= 0xFF;
    device().Push(LoopbackScsiTarget::Good(Frame(6)));
    device().Push(LoopbackScsiTarget::Good(torn));
    device().Push(LoopbackScsiTarget::Good()); // the resend request
    device().Push(LoopbackScsiTarget::Good(good));
    device().Push(LoopbackScsiTarget::Good(good));
    std::vector<uint8_t> buffer(65536);
    EXPECT_EQ(engine->zev_TxRead_1(buffer.data()), st::kSuccess);
    EXPECT_EQ(engine->zev_TxRead_1(buffer.data()), st::kTornFrame);
    EXPECT_EQ(engine->zev_SetResendFlag(), st::kSuccess);
    EXPECT_EQ(engine->ResendCounter(), 1u);
    EXPECT_EQ(engine->zev_TxRead_1(buffer.data()), st::kSuccess);
    EXPECT_EQ(buffer, good);
    EXPECT_EQ(engine->ResendCounter(), 0u);
    EXPECT_EQ(engine->zev_TxRead_1(buffer.data()), st::kRepeatedFrame);
    EXPECT_EQ(shared.framesReceived.load(), 2u);
}

TEST_F(EngineTest, ReadFailuresPassThroughExceptLinkDown) {
    struct Case {
        LoopbackScsiTarget::Reply reply;
        uint16_t code;
    };
    const Case cases[] = {
        {LoopbackScsiTarget::CheckCondition(9, 0x80, 0), st::kLinkDown},
        {LoopbackScsiTarget::CheckCondition(9, 0x81, 0), st::kLinkDown},
        {LoopbackScsiTarget::CheckCondition(9, 0x83, 0), st::kReadTimeout},
        {LoopbackScsiTarget::CheckCondition(9, 0x90, 0xA3), st::kStop29},
        {LoopbackScsiTarget::TransportError(121), st::kTimeout},
    };
    std::vector<uint8_t> buffer(65536);
    for (const Case& c : cases) {
        device().Push(c.reply);
        EXPECT_EQ(engine->zev_TxRead_1(buffer.data()), c.code);
    }
    EXPECT_EQ(shared.readTimeouts.load(), 1u);
}

TEST_F(EngineTest, WriteCodeFourBecomes0x502AndShortFramesUseTheStagingBuffer) {
    std::vector<uint8_t> full(65536, 0xEE);
    EXPECT_EQ(engine->zev_TxWrite_1(full.data(), 65536), st::kSuccess);
    device().Push(LoopbackScsiTarget::CheckCondition(0, 0, 0));
    EXPECT_EQ(engine->zev_TxWrite_1(full.data(), 65536), st::kWriteRefused);
    EXPECT_EQ(shared.writeErrors.load(), 1u);

    std::vector<uint8_t> first(65536, 0x11), shorter(100, 0x22);
    engine->zev_TxWrite_1(first.data(), 200); // staging now holds 200 bytes of 0x11
    EXPECT_EQ(engine->zev_TxWrite_1(shorter.data(), 100), st::kSuccess);
    const auto sent = device().Commands().back().dataOut;
    ASSERT_EQ(sent.size(), 65536u);
    EXPECT_EQ(sent[99], 0x22);
    EXPECT_EQ(sent[100], 0x11); // the tail keeps what the earlier short frame left
    EXPECT_EQ(sent[200], 0x00);
    EXPECT_EQ(shared.writeErrors.load(), 0u);
}

TEST_F(EngineTest, PresenceAnswerMustMoveExactlyTwoBytes) {
    uint8_t out[8];
    device().Push(LoopbackScsiTarget::Good({0x00, 0x7F}));
    EXPECT_EQ(engine->zev_GetState(5, 0, out), st::kSuccess);
    EXPECT_EQ(out[1], 0x7F);
    device().Push(LoopbackScsiTarget::Good({0x00, 0x7F, 0x00}));
    EXPECT_EQ(engine->zev_GetState(5, 0, out), st::kCheckConditionZero);
}

TEST_F(EngineTest, StateByteDrivesTheLinkBusyFlag) {
    uint8_t out[16];
    device().Push(LoopbackScsiTarget::Good({7}));
    engine->zev_GetState(3, 0, out);
    EXPECT_EQ(shared.linkBusy.load(), 1u);
    device().Push(LoopbackScsiTarget::Good({0}));
    engine->zev_GetState(3, 0, out);
    EXPECT_EQ(shared.linkBusy.load(), 0u); // generation 0 clears on state 0
}

TEST(EngineOpen, FailedRawOpenIsNotRetried) {
    Trace trace;
    EngineShared shared;
    test::FakeBridgeAccess access;
    access.openError = 2;
    CZevEng engine(trace, access, shared);
    EXPECT_EQ(engine.OpenDevice('E'), 0);
    access.openError = 0;
    EXPECT_EQ(engine.OpenDevice('E'), 0);
    uint8_t out[16];
    EXPECT_EQ(engine.zev_GetState(3, 0, out), st::kNoDevice);
    EXPECT_EQ(engine.zev_SetControl(5, 127), 2);
    EXPECT_EQ(access.rawOpens.load(), 1);
    EXPECT_EQ(access.loopback.CommandCount(), 0u);
}

TEST(EngineOpen, DeniedDeviceNodeFallsBackToTheMailboxWhenAllowed) {
    Trace trace;
    EngineShared shared;
    test::FakeBridgeAccess access;
    access.transport = BridgeAccess::Transport::PassThroughElseUserMode;
    access.openError = 5;
    CZevEng engine(trace, access, shared, UMEngine::Options{0});
    EXPECT_EQ(engine.OpenDevice('E'), 0); // no mailbox in this fake
    EXPECT_FALSE(engine.IsPassThrough());
    EXPECT_EQ(access.mailboxOpens.load(), 1);
}

TEST_F(EngineTest, IdentifyRejectsGenericCardReadersBeforeAsking) {
    std::vector<uint8_t> inquiry(36, ' ');
    std::copy_n("Generic", 7, inquiry.begin() + 8);
    device().Push(LoopbackScsiTarget::Good(inquiry));
    device().ClearLog();
    EXPECT_EQ(engine->zev_Is6511(), 0);
    ASSERT_EQ(device().CommandCount(), 1u);
    EXPECT_EQ(device().Commands()[0].cdb[0], 0x12);
}

TEST_F(EngineTest, IdentifySetsRevisionAndSpeedsBySite) {
    struct Case {
        uint8_t site, port0, port1;
        bool local, remote;
    };
    // Site 2 tells nothing: the flags keep what they held.
    const Case cases[] = {{0, 0x20, 0x10, true, false},
                          {1, 0x20, 0x10, false, true},
                          {1, 0x20, 0x20, true, true},
                          {2, 0x10, 0x10, true, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> answer(36, 0);
        answer[2] = 0x66;
        answer[3] = 0x22;
        answer[5] = 3;
        std::copy_n("080822", 6, answer.begin() + 6);
        answer[13] = c.site;
        answer[21] = c.port0;
        answer[22] = c.port1;
        device().SetHandler([answer](const LoopbackScsiTarget::Command& command) {
            return LoopbackScsiTarget::Good(command.cdb[0] == 0xF0 ? answer
                                                                   : std::vector<uint8_t>(36, 0));
        });
        EXPECT_EQ(engine->zev_Is6511(), 1);
        EXPECT_TRUE(engine->NewerRevision());
        bool local = true, remote = true;
        engine->zev_CheckSpeed(local, remote);
        EXPECT_EQ(local, c.local);
        EXPECT_EQ(remote, c.remote);
    }
}

TEST_F(EngineTest, TestUnitReadyCountsMissingMediumAsReady) {
    struct Case {
        LoopbackScsiTarget::Reply reply;
        uint16_t code;
    };
    const Case cases[] = {{LoopbackScsiTarget::Good(), 0},
                          {LoopbackScsiTarget::CheckCondition(2, 0x3A, 0), 0},
                          {LoopbackScsiTarget::CheckCondition(6, 0x28, 0), 1},
                          {LoopbackScsiTarget::TransportError(55), 2}};
    for (const Case& c : cases) {
        device().Push(c.reply);
        EXPECT_EQ(engine->sys_TestUnitReady_1(), c.code);
    }
}

TEST_F(EngineTest, SiteAnswerAndFailure) {
    device().Push(LoopbackScsiTarget::Good({0x01, 0x00}));
    EXPECT_EQ(engine->zev_GetSite(), 1);
    device().Push(LoopbackScsiTarget::Good({0x01, 0x01}));
    EXPECT_EQ(engine->zev_GetSite(), 0);
    device().Push(LoopbackScsiTarget::CheckCondition(9, 0x80, 0));
    EXPECT_EQ(engine->zev_GetSite(), 10);
}

TEST_F(EngineTest, PresenceIsAnnouncedAgainAfterTheLinkDropped) {
    ASSERT_EQ(engine->zev_SetControl(5, 127), 1);
    uint8_t out[16];
    device().Push(LoopbackScsiTarget::CheckCondition(9, 0x80, 0));
    EXPECT_EQ(engine->zev_GetState(3, 0, out), 10);
    device().ClearLog();
    engine->zev_GetState(3, 0, out);
    const auto commands = device().Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].cdb[1], 0x01); // control ...
    EXPECT_EQ(commands[0].cdb[2], 0x05); // ... presence
    EXPECT_EQ(commands[0].cdb[4], 127);
    device().ClearLog();
    engine->zev_GetState(3, 0, out);
    EXPECT_EQ(device().CommandCount(), 1u); // once only
}

TEST(EngineLifetime, ClosingAnnouncesTheShortLinkTimeoutAndStopsTheVirtualCd) {
    Trace trace;
    EngineShared shared;
    test::FakeBridgeAccess access;
    {
        CZevEng engine(trace, access, shared);
        ASSERT_EQ(engine.OpenDevice('E'), 1);
        engine.SetAnnounceOnClose(true);
        engine.SetVirtualCdActive(true);
    }
    const auto commands = access.loopback.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].cdb[2], 4);
    EXPECT_EQ(commands[0].cdb[3] * 256 + commands[0].cdb[4], 1000);
    EXPECT_EQ(std::vector<uint8_t>(commands[1].cdb.begin(), commands[1].cdb.begin() + 5),
              std::vector<uint8_t>({0xD8, 0x01, 0x07, 0x00, 0x02}));
}

} // namespace
} // namespace pontix
