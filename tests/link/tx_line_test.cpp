#include "app/frame_messages.h"
#include "app/mailbox.h"
#include "app/trace.h"
#include "link/link_transport.h"
#include "recording_kernel.h"
#include "scripted_engine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pontix {
namespace {

using test::ScriptedEngine;

class NoBridges : public BridgeProvider {
public:
    std::vector<char> ScanBridges() override { return {}; }
    std::uint32_t LogicalDriveMask() override { return 0; }
    std::unique_ptr<LinkEngine> TakeIntoService(char, bool&) override { return nullptr; }
};

// One transmit line stepped pass by pass on the test thread, which is also the main thread.
class TxLineFixture : public ::testing::Test {
protected:
    TxLineFixture() : link(trace, mailbox, provider, hooks, 0) {
        mailbox.Bind([this](const FrameMessage& m) {
            messages.push_back(m);
            return std::intptr_t{0};
        });
        auto owned = std::make_shared<ScriptedEngine>();
        engine = owned.get();
        link.State().m_pZev.Set(owned);
        link.TxLineStart();
    }

    void Passes(int count) {
        for (int i = 0; i < count; ++i)
            link.TxLinePass();
        mailbox.Pump(std::chrono::milliseconds(0));
    }

    std::vector<std::uintptr_t> LinkEvents() const {
        std::vector<std::uintptr_t> codes;
        for (const auto& m : messages) {
            if (m.id == frame_message::kLinkEvent)
                codes.push_back(m.wParam);
        }
        return codes;
    }
    int DeviceChecks() const {
        int n = 0;
        for (const auto& m : messages)
            n += m.id == frame_message::kDeviceCheck;
        return n;
    }

    void QueueFrames(int count) {
        for (int i = 0; i < count; ++i) {
            const auto message = test::MakeMessage(0x10, 10, static_cast<std::uint32_t>(i));
            link.Queues().PutTxData(message.data(), message.size(), false);
        }
    }

    Trace trace;
    MainThreadMailbox mailbox;
    NoBridges provider;
    LinkHooks hooks;
    LinkTransport link;
    ScriptedEngine* engine = nullptr;
    std::vector<FrameMessage> messages;
};

TEST_F(TxLineFixture, FramesWaitingWithACountOfZeroPausesInsteadOfReading) {
    link.State().m_fRemoteAppOn = 1;
    engine->Script({ScriptedEngine::State(5, 0, 0), ScriptedEngine::State(4, 0, 0x7F)});
    Passes(2);
    EXPECT_EQ(engine->reads, 0);
    EXPECT_EQ(engine->stateArguments.size(), 1u); // the second pass only paused
}

TEST_F(TxLineFixture, FramesWaitingStartsAReceiveBatch) {
    link.State().m_fRemoteAppOn = 1;
    engine->Script({ScriptedEngine::State(5, 0, 1), ScriptedEngine::State(4, 0, 0x7F)});
    Passes(2);
    EXPECT_GT(engine->reads, 0);
}

TEST_F(TxLineFixture, PresenceWord007FCountsAsWorkingAnythingElseRaisesNotBridgeMode) {
    engine->Script({ScriptedEngine::State(4, 0, 0x7F)});
    Passes(1);
    EXPECT_EQ(LinkEvents(), std::vector<std::uintptr_t>{0});
    EXPECT_EQ(DeviceChecks(), 0);

    messages.clear();
    engine->Script({ScriptedEngine::State(4, 0x7F, 0)});
    Passes(1);
    EXPECT_EQ(LinkEvents(), std::vector<std::uintptr_t>{0xFF06});
    EXPECT_EQ(DeviceChecks(), 1);
}

TEST_F(TxLineFixture, APresenceReportBringsBackAPeerPresentFlagADeviceCheckCleared) {
    // Both sides start at once: a device check saw the other PC not yet present.
    link.State().peerPresent = 0;
    engine->Script({ScriptedEngine::State(0), ScriptedEngine::State(4, 0, 0x7F)});
    Passes(1);
    EXPECT_EQ(link.State().peerPresent.load(), 0);
    Passes(1);
    EXPECT_EQ(link.State().peerPresent.load(), 1);
    EXPECT_EQ(LinkEvents().back(), 0u); // link working: the main thread logs in

    // The other side logged in first and its frames wait: only state 5 comes.
    link.State().peerPresent = 0;
    messages.clear();
    engine->Script({ScriptedEngine::State(5, 0, 1)});
    Passes(1);
    EXPECT_EQ(link.State().peerPresent.load(), 1);
    EXPECT_EQ(LinkEvents(), std::vector<std::uintptr_t>{0xFF02});
}

TEST_F(TxLineFixture, IdleAnswersTurnIntoLinkDownAfterHalfASecond) {
    link.State().connected = 1;
    link.State().m_fRemoteAppOn = 1;
    engine->Script({ScriptedEngine::State(0)});
    // 10 ms per idle pass: 500 ms of idle answers take about 50 passes.
    auto linkDown = [&] {
        const auto events = LinkEvents();
        return std::find(events.begin(), events.end(), 0xFF00u) != events.end();
    };
    for (int i = 0; i < 400 && !linkDown(); ++i)
        Passes(1);
    ASSERT_TRUE(linkDown());
    EXPECT_EQ(LinkEvents().front(), 0xFFD2u); // idle before it was down
}

TEST_F(TxLineFixture, AfterElevenSendBatchesOnePollOffersNothing) {
    link.State().m_fRemoteAppOn = 1;
    QueueFrames(30);
    engine->Script({ScriptedEngine::State(6)}); // the bridge asks for one frame each time
    Passes(25);
    ASSERT_GE(engine->stateArguments.size(), 12u);
    for (int i = 0; i < 11; ++i)
        EXPECT_NE(engine->stateArguments[static_cast<std::size_t>(i)], 0u) << "poll " << i;
    EXPECT_EQ(engine->stateArguments[11], 0u);
    EXPECT_NE(engine->stateArguments.back(), 0u);
}

TEST_F(TxLineFixture, ResendRequestDuringASendBatchWritesThePreviousFrameFirst) {
    link.State().m_fRemoteAppOn = 1;
    QueueFrames(3); // sessions 1, 2, 3
    engine->Script({ScriptedEngine::State(7)});
    engine->ScriptWrites({0, 26});
    Passes(4);
    std::vector<std::uint32_t> sessions;
    for (const auto& w : engine->writes)
        sessions.push_back(w.session);
    EXPECT_EQ(sessions, (std::vector<std::uint32_t>{1, 2, 1, 2, 3}));
    EXPECT_EQ(link.Queues().m_lstTxData.Size(), 0u);
}

TEST_F(TxLineFixture, ResendIndicationPutsTheLastFrameBackAtTheHead) {
    link.State().m_fRemoteAppOn = 1;
    QueueFrames(2);
    engine->Script(
        {ScriptedEngine::State(6), ScriptedEngine::State(9), ScriptedEngine::State(4, 0, 0x7F)});
    Passes(3); // poll (6), send one frame, poll (9)
    ASSERT_EQ(engine->writes.size(), 1u);
    EXPECT_EQ(link.Queues().m_lstTxData.Size(), 2u);
    FramePtr head = link.Queues().m_lstTxData.PopFront();
    EXPECT_EQ(ReadFrameHeader(head->bytes).sessionId, engine->writes[0].session);
}

// A frame from the other side as the bridge serves it.
std::vector<std::uint8_t> ServedFrame(std::uint32_t frameNumber, std::uint32_t session,
                                      bool torn = false) {
    std::vector<std::uint8_t> frame(kFrameSize, 0);
    WriteFrameHeader(frame.data(), {frameNumber, session, 0, 1, 10});
    frame[kFramePayloadOffset] = 0x10;
    if (torn)
        frame[kFrameTrailerOffset + 4] ^= 0xFF;
    return frame;
}

TEST_F(TxLineFixture, AFrameTheEngineTakesForARepeatIsDroppedOnlyWhenItIsOne) {
    struct Case {
        const char* name;
        std::vector<ScriptedEngine::Read> reads;
        std::vector<std::uint32_t> delivered; // sessions, in order
        bool resendAsked;
    };
    const Case cases[] = {
        {"the previous frame served again",
         {{0, ServedFrame(1, 100)}, {0x403, ServedFrame(1, 100)}},
         {100},
         false},
        // After a link-down the other side counts its frames from 1 again.
        {"a new message under the number seen last",
         {{0, ServedFrame(1, 100)}, {0x403, ServedFrame(1, 200)}, {0, ServedFrame(2, 200)}},
         {100, 200, 200},
         false},
        {"a torn frame under the number seen last is served again",
         {{0, ServedFrame(1, 100)},
          {0x403, ServedFrame(1, 200, true)},
          {0x403, ServedFrame(1, 200)}},
         {100, 200},
         true},
        {"a torn repeat served again is still a repeat",
         {{0, ServedFrame(1, 100)},
          {0x403, ServedFrame(1, 100, true)},
          {0x403, ServedFrame(1, 100)}},
         {100},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.State().m_fRemoteAppOn = 1;
        engine->resendRequests = 0;
        const std::uint64_t readBefore = link.Receiver().FramesRead();
        engine->ScriptReads(c.reads);
        engine->Script({ScriptedEngine::State(5, 0, 10), ScriptedEngine::State(4, 0, 0x7F)});
        Passes(2); // poll (5), receive batch
        std::vector<std::uint32_t> delivered;
        while (FramePtr frame = link.Queues().m_lstRxData.PopFront())
            delivered.push_back(ReadFrameHeader(frame->bytes).sessionId);
        EXPECT_EQ(delivered, c.delivered);
        // Only the frames taken in count as read.
        EXPECT_EQ(link.Receiver().FramesRead() - readBefore, c.delivered.size());
        EXPECT_EQ(engine->resendRequests > 0, c.resendAsked);
    }
}

// The bridge reports the link down to the side whose port failed, in the middle of a batch.
// The other side only sees idle answers, gives the link up and drops what it holds of ours
// (a login answer too): this side must go off line as well, so that it logs in afresh.
TEST_F(TxLineFixture, ALinkDownReportedInABatchTakesThisSideOffLine) {
    struct Case {
        const char* name;
        ScriptedEngine::Answer state; // starts the batch
        std::uint16_t readCode, writeCode;
    };
    const Case cases[] = {
        {"while reading", ScriptedEngine::State(5, 0, 1), 0xFF00, 0},
        {"while writing", ScriptedEngine::State(7), 29, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        link.State().m_fRemoteAppOn = 1;
        link.State().connected = 1;
        QueueFrames(3);
        engine->ScriptReads({{c.readCode, {}}});
        engine->ScriptWrites({c.writeCode});
        engine->Script({c.state, ScriptedEngine::State(4, 0, 0x7F)});
        Passes(2); // poll, batch
        ASSERT_FALSE(LinkEvents().empty());
        EXPECT_EQ(LinkEvents().back(), 0xFF00u);
        EXPECT_EQ(link.Queues().m_lstTxData.Size(), 0u) << "the off-line handling ran";
        // The main thread takes the event: off line, and back on line at the next report.
        link.HandleLinkEvent(0xFF00);
        EXPECT_EQ(link.State().m_fRemoteAppOn.load(), 0);
        link.HandleLinkEvent(0xFFD2); // anything else re-arms the same code
    }
}

TEST_F(TxLineFixture, LoggedInTheMainThreadHearsOfAnIdleLinkOnlyWhenItsCodeChanges) {
    link.State().m_fRemoteAppOn = 1;
    link.State().connected = 1;
    engine->Script({ScriptedEngine::State(4, 0, 0x7F), ScriptedEngine::State(4, 0, 0x7F),
                    ScriptedEngine::State(4, 0, 0x7F), ScriptedEngine::State(0),
                    ScriptedEngine::State(4, 0, 0x7F)});
    Passes(10);
    EXPECT_EQ(LinkEvents(), (std::vector<std::uintptr_t>{0, 0xFFD2, 0}));

    // Not logged in, every report goes to the main thread: a login that could not be
    // queued is tried again on the next one.
    link.State().m_fRemoteAppOn = 0;
    link.State().connected = 0;
    messages.clear();
    Passes(3);
    EXPECT_EQ(LinkEvents(), (std::vector<std::uintptr_t>{0, 0, 0}));
}

TEST_F(TxLineFixture, NothingIsSentBeforeLogin) {
    QueueFrames(2);
    engine->Script({ScriptedEngine::State(6)});
    Passes(6);
    EXPECT_TRUE(engine->writes.empty());
    for (auto argument : engine->stateArguments)
        EXPECT_EQ(argument, 0u);
}

} // namespace
} // namespace pontix
