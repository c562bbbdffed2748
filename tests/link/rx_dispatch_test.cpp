#include "app/trace.h"
#include "link/frame.h"
#include "link/link_queues.h"
#include "link/rx_dispatcher.h"
#include "recording_kernel.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace pontix {
namespace {

using std::chrono::milliseconds;

// A sending and a receiving side joined by hand: frames move from the sender's transmit
// queue into the receiver's dispatcher.
class RxFixture : public ::testing::Test {
protected:
    RxFixture()
        : sender(100), receiver(9000),
          rx(receiver, trace, milliseconds(0), [this] { return now; }) {
        rx.SetKernels(&server, &client);
    }

    std::vector<FramePtr> Sent() {
        std::vector<FramePtr> frames;
        while (FramePtr frame = sender.m_lstTxData.PopFront())
            frames.push_back(std::move(frame));
        return frames;
    }

    void Deliver(const Frame& frame) { rx.DispatchFrame(frame); }

    Trace trace;
    LinkQueues sender;
    LinkQueues receiver;
    std::chrono::steady_clock::time_point now{};
    RxDispatcher rx;
    test::RecordingKernel server;
    test::RecordingKernel client;
};

TEST_F(RxFixture, MessagesReachTheKernelByTheirFirstByte) {
    const auto request = test::MakeMessage(0x9F, 40, 1);
    const auto answer = test::MakeMessage(0xA0, 150000, 2);
    sender.PutTxData(request.data(), request.size(), false);
    sender.PutTxData(answer.data(), answer.size(), true);
    for (auto& frame : Sent())
        Deliver(*frame);
    ASSERT_EQ(server.Count(), 2u); // the request and the end marker
    EXPECT_EQ(server.Packets()[0], request);
    EXPECT_EQ(server.Packets()[1], std::vector<std::uint8_t>(100, 0));
    ASSERT_EQ(client.Count(), 1u);
    EXPECT_EQ(client.Packets()[0], answer);
    EXPECT_EQ(rx.Sessions().SessionCount(), 0u);
}

TEST_F(RxFixture, ChunkZeroAgainRestartsTheReassembly) {
    const auto message = test::MakeMessage(0xB1, 150000, 3);
    sender.PutTxData(message.data(), message.size(), false);
    auto frames = Sent();
    Deliver(*frames[0]);
    Deliver(*frames[1]);
    Deliver(*frames[0]); // the sender starts over
    EXPECT_EQ(client.Count(), 0u);
    Deliver(*frames[1]);
    Deliver(*frames[2]);
    ASSERT_EQ(client.Count(), 1u);
    EXPECT_EQ(client.Packets()[0], message);
}

TEST_F(RxFixture, ARepeatedChunkIsNotCountedTwice) {
    const auto message = test::MakeMessage(0xB2, 150000, 4);
    sender.PutTxData(message.data(), message.size(), false);
    auto frames = Sent();
    Deliver(*frames[0]);
    Deliver(*frames[1]);
    Deliver(*frames[1]);
    EXPECT_EQ(client.Count(), 0u);
    Deliver(*frames[2]);
    ASSERT_EQ(client.Count(), 1u);
    EXPECT_EQ(client.Packets()[0], message);
}

TEST_F(RxFixture, AMessageWithALostChunkIsNotDispatchedAndLaterCompletes) {
    const auto message = test::MakeMessage(0xB3, 200000, 5);
    sender.PutTxData(message.data(), message.size(), false);
    auto frames = Sent();
    ASSERT_EQ(frames.size(), 4u);
    Deliver(*frames[0]);
    Deliver(*frames[2]);
    Deliver(*frames[3]);
    EXPECT_EQ(client.Count(), 0u);
    EXPECT_EQ(rx.Sessions().SessionCount(), 1u);
    Deliver(*frames[1]); // late, out of order: the message is put together by chunk index
    ASSERT_EQ(client.Count(), 1u);
    EXPECT_EQ(client.Packets()[0], message);
}

TEST_F(RxFixture, AnAbandonedSessionIsDroppedAfterItsIdleLimit) {
    const auto torn = test::MakeMessage(0xB4, 150000, 6);
    sender.PutTxData(torn.data(), torn.size(), false);
    auto frames = Sent();
    Deliver(*frames[0]);
    EXPECT_EQ(rx.Sessions().SessionCount(), 1u);
    now += CRxSessionList::kSessionIdleLimit - milliseconds(1);
    rx.TrimWhenIdle();
    EXPECT_EQ(rx.Sessions().SessionCount(), 1u);
    now += milliseconds(2);
    rx.TrimWhenIdle();
    EXPECT_EQ(rx.Sessions().SessionCount(), 0u);
    Deliver(*frames[1]);
    Deliver(*frames[2]);
    EXPECT_EQ(client.Count(), 0u); // no half message is ever handed on
}

TEST_F(RxFixture, OpenSessionsAreBounded) {
    for (std::uint32_t i = 0; i < CRxSessionList::kMaxOpenSessions + 10; ++i) {
        const auto message = test::MakeMessage(0xB5, 70000, i);
        sender.PutTxData(message.data(), message.size(), false);
        auto frames = Sent();
        now += milliseconds(1);
        Deliver(*frames[0]); // the second frame never comes
    }
    EXPECT_EQ(rx.Sessions().SessionCount(), CRxSessionList::kMaxOpenSessions);
}

TEST_F(RxFixture, MalformedHeadersAreDroppedWithoutReadingPastTheFrame) {
    struct Case {
        std::uint32_t index, count, payload;
    };
    const Case cases[] = {{0, 1, 65497}, {1, 1, 10}, {3, 3, 10}, {0, 2, 0xFFFFFFFF}, {0, 0, 10}};
    for (const Case& c : cases) {
        Frame frame;
        std::memset(frame.bytes, 0x41, kFrameSize);
        WriteFrameHeader(frame.bytes, FrameHeader{1, 5, c.index, c.count, c.payload});
        Deliver(frame);
    }
    Frame shortFrame;
    WriteFrameHeader(shortFrame.bytes, FrameHeader{1, 6, 0, 1, 10});
    shortFrame.length = 1000;
    Deliver(shortFrame);
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_EQ(client.Count(), 0u);
    EXPECT_EQ(rx.Sessions().SessionCount(), 0u);
}

std::vector<std::uint8_t> Batch(std::uint32_t count,
                                const std::vector<std::vector<std::uint8_t>>& packets) {
    std::vector<std::uint8_t> batch(16, 0);
    batch[0] = ':';
    WriteLe32(batch.data() + 1, count);
    for (const auto& packet : packets)
        batch.insert(batch.end(), packet.begin(), packet.end());
    return batch;
}

std::vector<std::uint8_t> Packet(std::uint8_t code, std::uint16_t length) {
    std::vector<std::uint8_t> packet(3 + length, code);
    packet[1] = static_cast<std::uint8_t>(length);
    packet[2] = static_cast<std::uint8_t>(length >> 8);
    return packet;
}

TEST_F(RxFixture, ABatchHandsOutExactlyItsCountOfPackets) {
    server.SetPacketMode(true);
    client.SetPacketMode(true);
    const auto a = Packet(0x10, 5), b = Packet(0xC0, 0), c = Packet(0x11, 300), d = Packet(0x12, 7);
    const auto batch = Batch(3, {a, b, c, d});
    rx.DispatchPayload(batch.data(), batch.size());
    ASSERT_EQ(server.Count(), 2u);
    ASSERT_EQ(client.Count(), 1u);
    EXPECT_EQ(server.Packets()[0], a);
    EXPECT_EQ(client.Packets()[0], b);
    EXPECT_EQ(server.Packets()[1], c);
}

TEST_F(RxFixture, ABatchStopsWhenAKernelSaysSoOrTheBytesRunOut) {
    server.SetPacketMode(true);
    server.StopAfter(1);
    const auto stopped = Batch(3, {Packet(0x10, 1), Packet(0x10, 1), Packet(0x10, 1)});
    rx.DispatchPayload(stopped.data(), stopped.size());
    EXPECT_EQ(server.Count(), 1u);

    test::RecordingKernel greedy; // takes all the bytes it is offered
    rx.SetKernels(&greedy, &client);
    const auto shortBatch = Batch(1000000, {Packet(0x10, 1), Packet(0x10, 1)});
    rx.DispatchPayload(shortBatch.data(), shortBatch.size());
    EXPECT_EQ(greedy.Count(), 1u);
    const std::uint8_t headless[5] = {':', 1, 0, 0, 0};
    rx.DispatchPayload(headless, sizeof headless);
    EXPECT_EQ(greedy.Count(), 1u);
}

TEST_F(RxFixture, BatchesTravelInsideReassembledMessages) {
    client.SetPacketMode(true);
    std::vector<std::vector<std::uint8_t>> packets;
    for (int i = 0; i < 40; ++i)
        packets.push_back(Packet(static_cast<std::uint8_t>(0xA0 + i), 5000));
    const auto batch = Batch(40, packets);
    sender.PutTxData(batch.data(), batch.size(), false);
    for (auto& frame : Sent())
        Deliver(*frame);
    ASSERT_EQ(client.Count(), 40u);
    EXPECT_EQ(client.Packets()[39], packets[39]);
}

TEST_F(RxFixture, ImmediateCommandsBypassTheQueueAndCommand64JumpsIt) {
    const auto normal = test::MakeMessage(0x01, 10, 1);
    const auto immediate = test::MakeMessage(15, 10, 2);
    const auto jumper = test::MakeMessage(64, 10, 3);
    sender.PutTxData(normal.data(), normal.size(), false);
    sender.PutTxData(immediate.data(), immediate.size(), false);
    sender.PutTxData(jumper.data(), jumper.size(), false);
    for (auto& frame : Sent()) {
        FramePtr copy = receiver.GetRxBuffer();
        std::memcpy(copy->bytes, frame->bytes, kFrameSize);
        rx.QueueReceivedFrame(std::move(copy));
    }
    ASSERT_EQ(server.Count(), 1u);
    EXPECT_EQ(server.Packets()[0], immediate);
    EXPECT_EQ(receiver.m_lstRxData.Size(), 2u);
    std::atomic<bool> run{true};
    EXPECT_EQ(rx.ProcessReceivedFrames(run), 1);
    ASSERT_EQ(server.Count(), 3u);
    EXPECT_EQ(server.Packets()[1], jumper);
    EXPECT_EQ(server.Packets()[2], normal);
    EXPECT_EQ(rx.ProcessReceivedFrames(run), 0);
    EXPECT_EQ(receiver.LastFrameReceived(), 1u);
}

TEST_F(RxFixture, AStillLinkGivesBackEveryKeptBuffer) {
    const auto answer = test::MakeMessage(0xA0, 300000, 3); // five frames
    sender.PutTxData(answer.data(), answer.size(), false);
    for (auto& frame : Sent()) {
        Deliver(*frame);
        receiver.ReturnTxBuffer(std::move(frame));
    }
    ASSERT_EQ(client.Count(), 1u);
    rx.TrimWhenIdle();
    EXPECT_GT(rx.Sessions().ChunkPoolSize(), 0u) << "a short pause keeps chunks for the next burst";
    EXPECT_EQ(rx.BufferPool().PooledCount(), 1u);
    EXPECT_GT(receiver.m_lstTxRecycle.Size(), 0u);
    rx.ReleaseWhenStill();
    EXPECT_EQ(rx.Sessions().ChunkPoolSize(), 0u);
    EXPECT_EQ(rx.BufferPool().PooledCount(), 0u);
    EXPECT_EQ(receiver.m_lstTxRecycle.Size(), 0u);
    // Messages still arrive whole afterwards.
    sender.PutTxData(answer.data(), answer.size(), false);
    for (auto& frame : Sent())
        Deliver(*frame);
    ASSERT_EQ(client.Count(), 2u);
    EXPECT_EQ(client.Packets()[1], answer);
}

TEST(RxBufferPool, BuffersGrowToTheLargestRequestAndTrimToOne) {
    CRxBufferPool pool;
    MessageBuffer small = pool.Get(100);
    EXPECT_GE(small.size, 100u);
    MessageBuffer large = pool.Get(500000);
    EXPECT_GE(large.size, 500000u);
    pool.Return(std::move(small)); // smaller than the largest request: freed
    pool.Return(std::move(large));
    EXPECT_EQ(pool.PooledCount(), 1u);
    MessageBuffer again = pool.Get(10);
    EXPECT_GE(again.size, 500000u);
    MessageBuffer more = pool.Get(10);
    pool.Return(std::move(again));
    pool.Return(std::move(more));
    EXPECT_EQ(pool.PooledCount(), 2u);
    pool.Trim();
    EXPECT_EQ(pool.PooledCount(), 1u);
    pool.Trim(0);
    EXPECT_EQ(pool.PooledCount(), 0u);
    EXPECT_GE(pool.Get(10).size, 10u);
}

} // namespace
} // namespace pontix
