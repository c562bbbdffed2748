#include "link/frame.h"
#include "link/link_queues.h"
#include "recording_kernel.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace pontix {
namespace {

std::vector<FramePtr> DrainTx(LinkQueues& queues) {
    std::vector<FramePtr> frames;
    while (FramePtr frame = queues.m_lstTxData.PopFront())
        frames.push_back(std::move(frame));
    return frames;
}

TEST(FrameLayout, HeaderIsLittleEndianAndRepeatedInTheTrailer) {
    LinkQueues queues(0x11223340);
    const std::vector<std::uint8_t> message = {0x05, 0xAA, 0xBB};
    ASSERT_EQ(queues.PutTxData(message.data(), message.size(), false), 1);
    auto frames = DrainTx(queues);
    ASSERT_EQ(frames.size(), 1u);
    const std::uint8_t* b = frames[0]->bytes;
    EXPECT_EQ(frames[0]->length, kFrameSize);
    const std::uint8_t expected[20] = {1, 0, 0, 0, 0x41, 0x33, 0x22, 0x11, 0, 0,
                                       0, 0, 1, 0, 0,    0,    3,    0,    0, 0};
    EXPECT_EQ(std::memcmp(b, expected, 20), 0);
    EXPECT_EQ(std::memcmp(b + 65516, expected, 20), 0);
    EXPECT_EQ(std::memcmp(b + 20, message.data(), 3), 0);
    // Filler of a fresh buffer keeps the fill pattern.
    EXPECT_EQ(b[23], 23);
    EXPECT_EQ(b[300], 300 % 256);
    EXPECT_EQ(b[65515], 65515 % 256);
}

struct SplitCase {
    std::size_t length;
    std::vector<std::uint32_t> payloads;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, CutsIntoFramesOfAtMost65496Bytes) {
    const SplitCase& c = GetParam();
    LinkQueues queues(1000);
    const auto message = test::MakeMessage(0x21, c.length, 7);
    ASSERT_EQ(queues.PutTxData(message.data(), message.size(), false), 1);
    auto frames = DrainTx(queues);
    ASSERT_EQ(frames.size(), c.payloads.size());
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameHeader h = ReadFrameHeader(frames[i]->bytes);
        EXPECT_EQ(h.frameNumber, i + 1);
        EXPECT_EQ(h.sessionId, 1001u);
        EXPECT_EQ(h.chunkIndex, i);
        EXPECT_EQ(h.chunkCount, c.payloads.size());
        EXPECT_EQ(h.payloadLength, c.payloads[i]);
        EXPECT_EQ(std::memcmp(frames[i]->bytes, frames[i]->bytes + kFrameTrailerOffset, 20), 0);
        joined.insert(joined.end(), frames[i]->bytes + 20, frames[i]->bytes + 20 + h.payloadLength);
    }
    EXPECT_EQ(joined, message);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Splitting,
                         ::testing::Values(SplitCase{1, {1}}, SplitCase{65496, {65496}},
                                           SplitCase{65497, {65496, 1}},
                                           SplitCase{150000, {65496, 65496, 19008}},
                                           SplitCase{130992, {65496, 65496}}));

TEST(PutTxData, RefusesMissingOrEmptyMessages) {
    LinkQueues queues(0);
    const std::uint8_t byte = 1;
    EXPECT_EQ(queues.PutTxData(nullptr, 5, true), 0);
    EXPECT_EQ(queues.PutTxData(&byte, 0, true), 0);
    EXPECT_EQ(queues.PutTxDataFirst(nullptr, 5, true), 0);
    EXPECT_EQ(queues.PutTxFrame(&byte, 0), 0);
    EXPECT_EQ(queues.m_lstTxData.Size(), 0u);
}

TEST(PutTxData, EndMarkIsASingleFrameOfHundredZeroBytesWithItsOwnSession) {
    LinkQueues queues(50);
    const auto message = test::MakeMessage(0x03, 70000, 1);
    ASSERT_EQ(queues.PutTxData(message.data(), message.size(), true), 1);
    auto frames = DrainTx(queues);
    ASSERT_EQ(frames.size(), 3u);
    const FrameHeader mark = ReadFrameHeader(frames[2]->bytes);
    EXPECT_EQ(mark.sessionId, 52u);
    EXPECT_EQ(mark.chunkCount, 1u);
    EXPECT_EQ(mark.payloadLength, 100u);
    EXPECT_EQ(mark.frameNumber, 3u);
    const std::vector<std::uint8_t> zeros(100, 0);
    EXPECT_EQ(std::memcmp(frames[2]->bytes + 20, zeros.data(), 100), 0);
}

TEST(PutTxDataFirst, OvertakesQueuedFramesAndKeepsItsOwnOrder) {
    LinkQueues queues(0);
    const auto queued = test::MakeMessage(0x30, 10, 1);
    const auto first = test::MakeMessage(0x31, 150000, 2);
    const auto second = test::MakeMessage(0x32, 70000, 3);
    queues.PutTxData(queued.data(), queued.size(), false);
    queues.PutTxDataFirst(first.data(), first.size(), true);
    queues.PutTxDataFirst(second.data(), second.size(), false);
    auto frames = DrainTx(queues);
    ASSERT_EQ(frames.size(), 7u);
    struct Expect {
        std::uint32_t session, index;
    };
    // Sessions: 1 queued, 2 first, 3 end mark of first, 4 second.
    const Expect order[] = {{4, 0}, {4, 1}, {2, 0}, {2, 1}, {2, 2}, {1, 0}, {3, 0}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameHeader h = ReadFrameHeader(frames[i]->bytes);
        EXPECT_EQ(h.sessionId, order[i].session) << "frame " << i;
        EXPECT_EQ(h.chunkIndex, order[i].index) << "frame " << i;
    }
}

TEST(PutTxFrame, KeepsTheCallersHeaderAndMakesTheTrailer) {
    LinkQueues queues(0);
    std::vector<std::uint8_t> frame(kFrameSize, 0xEE);
    FrameHeader h{queues.NextFrameNumber(), 77, 0, 1, 5};
    WriteLe32(frame.data(), h.frameNumber);
    WriteLe32(frame.data() + 4, h.sessionId);
    WriteLe32(frame.data() + 8, h.chunkIndex);
    WriteLe32(frame.data() + 12, h.chunkCount);
    WriteLe32(frame.data() + 16, h.payloadLength);
    ASSERT_EQ(queues.PutTxFrame(frame.data(), frame.size()), 1);
    auto frames = DrainTx(queues);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(ReadFrameHeader(frames[0]->bytes + kFrameTrailerOffset).sessionId, 77u);
    EXPECT_EQ(frames[0]->bytes[100], 0xEE);
    EXPECT_EQ(queues.NextFrameNumber(), 2u);
}

TEST(Recycling, ListsHoldAtMostOneMoreThanTheQueueLimit) {
    LinkQueues queues(0);
    queues.SetQueueLimit(LinkQueues::kSlowQueueLimit);
    for (int i = 0; i < 80; ++i) {
        queues.ReturnTxBuffer(FramePtr(new Frame));
        queues.ReturnRxBuffer(FramePtr(new Frame));
    }
    EXPECT_EQ(queues.m_lstTxRecycle.Size(), 51u);
    EXPECT_EQ(queues.m_lstRxRecycle.Size(), 51u);
    queues.SetQueueLimit(LinkQueues::kFastQueueLimit);
    for (int i = 0; i < 600; ++i)
        queues.ReturnRxBuffer(FramePtr(new Frame));
    EXPECT_EQ(queues.m_lstRxRecycle.Size(), 501u);
}

TEST(Recycling, ARecycledBufferIsReusedAndClearEmptiesEveryList) {
    LinkQueues queues(0);
    FramePtr frame = queues.GetTxBuffer();
    Frame* address = frame.get();
    frame->bytes[500] = 0x99;
    queues.ReturnTxBuffer(std::move(frame));
    FramePtr again = queues.GetTxBuffer();
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(again->bytes[500], 0x99); // a recycled buffer keeps what it held

    const auto message = test::MakeMessage(0x01, 200000, 4);
    queues.PutTxData(message.data(), message.size(), true);
    queues.m_lstRxData.PushBack(queues.GetRxBuffer());
    queues.ReturnRxBuffer(FramePtr(new Frame));
    queues.ReturnTxBuffer(std::move(again));
    queues.ClearAllQueues();
    EXPECT_EQ(queues.m_lstTxData.Size(), 0u);
    EXPECT_EQ(queues.m_lstTxRecycle.Size(), 0u);
    EXPECT_EQ(queues.m_lstRxData.Size(), 0u);
    EXPECT_EQ(queues.m_lstRxRecycle.Size(), 0u);
}

TEST(FrameNumbers, ResetMakesTheNextFrameNumberOne) {
    LinkQueues queues(0);
    queues.NextFrameNumber();
    queues.NextFrameNumber();
    queues.ResetFrameNumber();
    EXPECT_EQ(queues.NextFrameNumber(), 1u);
}

// The transmit line and the receive thread sleep until their queue's event is set: every way
// a frame joins a queue must set it, and nothing else may.
TEST(QueueEvents, FramesJoiningAQueueSetItsEventOnly) {
    using platform::WaitResult;
    const std::uint8_t message[] = {0x05, 1, 2};
    struct Case {
        const char* what;
        void (*join)(LinkQueues&, const std::uint8_t*, std::size_t);
        bool txEvent, rxEvent;
    };
    const Case cases[] = {
        {"message",
         [](LinkQueues& q, const std::uint8_t* m, std::size_t n) { q.PutTxData(m, n, false); },
         true, false},
        {"message first",
         [](LinkQueues& q, const std::uint8_t* m, std::size_t n) { q.PutTxDataFirst(m, n, true); },
         true, false},
        {"frame", [](LinkQueues& q, const std::uint8_t* m, std::size_t n) { q.PutTxFrame(m, n); },
         true, false},
        {"frame put back",
         [](LinkQueues& q, const std::uint8_t*, std::size_t) {
             q.m_lstTxData.PushFront(q.GetTxBuffer());
         },
         true, false},
        {"frame read",
         [](LinkQueues& q, const std::uint8_t*, std::size_t) {
             q.m_lstRxData.PushBack(q.GetRxBuffer());
         },
         false, true},
        {"frame jumping the queue",
         [](LinkQueues& q, const std::uint8_t*, std::size_t) {
             q.m_lstRxData.PushFront(q.GetRxBuffer());
         },
         false, true},
        {"nothing put back",
         [](LinkQueues& q, const std::uint8_t*, std::size_t) { q.m_lstTxData.PushFrontAll({}); },
         false, false},
    };
    for (const Case& c : cases) {
        LinkQueues queues(1);
        c.join(queues, message, sizeof message);
        EXPECT_EQ(queues.m_txDataArrived.Wait(0) == WaitResult::Signalled, c.txEvent) << c.what;
        EXPECT_EQ(queues.m_rxDataArrived.Wait(0) == WaitResult::Signalled, c.rxEvent) << c.what;
        // Taken once: the next wait sleeps again.
        EXPECT_EQ(queues.m_txDataArrived.Wait(0), WaitResult::Timeout) << c.what;
    }
}

} // namespace
} // namespace pontix
