#pragma once

#include "link/frame_list.h"
#include "platform/sync.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace pontix {

// The transmit and receive queues of one link, the buffer recycling and the operations that
// cut messages into frames. Senders may call from any thread; each send holds the send lock
// for the whole call so that the frames of one message stay together.
class LinkQueues {
public:
    static constexpr std::uint32_t kFastQueueLimit = 500;
    static constexpr std::uint32_t kSlowQueueLimit = 50;

    // `firstSessionId` is where the session counter starts (the tick count at start-up).
    explicit LinkQueues(std::uint32_t firstSessionId);
    LinkQueues(const LinkQueues&) = delete;
    LinkQueues& operator=(const LinkQueues&) = delete;

    // Queues the message at the tail of the transmit queue, then an end marker when asked.
    // Returns 1, or 0 for a missing or empty message.
    int PutTxData(const void* data, std::size_t length, bool endMark);
    // Queues the message ahead of everything already waiting (the end marker, when asked,
    // goes to the tail). Returns 1, or 0 for a missing or empty message.
    int PutTxDataFirst(const void* data, std::size_t length, bool endMark);
    // Queues a frame whose header the caller has filled (including the frame number, from
    // NextFrameNumber); the trailer is made here. Returns 1, or 0 for a missing or empty frame.
    int PutTxFrame(const void* frame, std::size_t length);

    // Frame numbers: the first after a reset is 1.
    std::uint32_t NextFrameNumber();
    void ResetFrameNumber();

    FramePtr GetTxBuffer() { return m_lstTxRecycle.Get(); }
    void ReturnTxBuffer(FramePtr frame) { m_lstTxRecycle.Return(std::move(frame)); }
    FramePtr GetRxBuffer() { return m_lstRxRecycle.Get(); }
    void ReturnRxBuffer(FramePtr frame) { m_lstRxRecycle.Return(std::move(frame)); }

    // Empties the transmit, receive and both recycle lists and resets the frame statistics.
    void ClearAllQueues();

    std::uint32_t QueueLimit() const { return m_queueLimit.load(std::memory_order_relaxed); }
    void SetQueueLimit(std::uint32_t limit) {
        m_queueLimit.store(limit, std::memory_order_relaxed);
    }

    void NoteFrameReceived(std::uint32_t frameNumber);
    std::uint32_t LastFrameReceived() const {
        return m_lastFrameReceived.load(std::memory_order_relaxed);
    }
    std::uint64_t FramesReceived() const {
        return m_framesReceived.load(std::memory_order_relaxed);
    }

    // Set whenever frames join the transmit or the receive queue: the transmit line and the
    // receive thread sleep on them instead of looking at their queue every millisecond.
    platform::Event m_txDataArrived{platform::Event::Reset::Auto};
    platform::Event m_rxDataArrived{platform::Event::Reset::Auto};

    FrameList m_lstTxData{&m_txDataArrived}; // frames waiting to be written, oldest first
    RecycleList m_lstTxRecycle;              // free transmit buffers
    // Frames read from the bridge, waiting for the receive thread.
    FrameList m_lstRxData{&m_rxDataArrived};
    RecycleList m_lstRxRecycle; // free receive buffers
    // The last frame written, kept until the bridge confirms it; only the transmit-line
    // thread touches it while the link runs.
    FramePtr m_pLastSendBackUp;

private:
    // Cuts the message into frames under one new session id and hands each to `sink` as soon
    // as it is built; the caller holds the send lock.
    void CutMessage(const std::uint8_t* data, std::size_t length,
                    const std::function<void(FramePtr)>& sink);
    FramePtr BuildEndMark();

    std::atomic<std::uint32_t> m_queueLimit{kFastQueueLimit};
    std::mutex m_sendLock;
    std::mutex m_frameNumberLock;
    std::uint32_t m_frameNumber = 0;
    std::uint32_t m_sessionId; // guarded by the send lock
    std::atomic<std::uint32_t> m_lastFrameReceived{0};
    std::atomic<std::uint64_t> m_framesReceived{0};
};

} // namespace pontix
