#pragma once

#include "app/trace.h"
#include "link/frame_list.h"
#include "link/kernel_dispatcher.h"
#include "link/link_queues.h"
#include "link/rx_buffer_pool.h"
#include "link/rx_session_list.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pontix {

// The receiving half of the link: takes the frames the transmit line reads, reassembles
// messages and hands them to the server or the client kernel by their first byte.
class RxDispatcher {
public:
    // `batchPause` is the breath taken between the packets of a batch and after it. No
    // window waits on the receive thread here, so the breath is taken once per
    // kBreathInterval of dispatching rather than after every packet: a batch of small files
    // (two packets each) would otherwise spend two milliseconds asleep per file.
    static constexpr std::chrono::milliseconds kBreathInterval{20};
    RxDispatcher(LinkQueues& queues, Trace& trace,
                 std::chrono::milliseconds batchPause = std::chrono::milliseconds(1),
                 CRxSessionList::Clock clock = nullptr);
    RxDispatcher(const RxDispatcher&) = delete;
    RxDispatcher& operator=(const RxDispatcher&) = delete;

    // Set before the link threads start, or while they are stopped; either may be null,
    // and then its messages are dropped with a trace line.
    void SetKernels(KernelDispatcher* server, KernelDispatcher* client) {
        m_server.store(server);
        m_client.store(client);
    }

    // Called by the transmit-line thread for every frame read. The immediate commands 13,
    // 15, 17 and 20 reach the server kernel at once on the calling thread; command 64 jumps
    // the queue; everything else waits its turn for the receive thread.
    void QueueReceivedFrame(FramePtr frame);

    // Receive thread: dispatches queued frames while `run` is set. Returns 1 when at least
    // one frame was there, 0 when the queue was empty.
    int ProcessReceivedFrames(const std::atomic<bool>& run);

    // Dispatches one frame: single-frame messages at once, others through the reassembly.
    void DispatchFrame(const Frame& frame);

    // Dispatches one message (a batch, a request or an answer).
    void DispatchPayload(const std::uint8_t* payload, std::size_t length);

    // The receive side found nothing to do: give back memory held for the next burst.
    void TrimWhenIdle();
    // The link has been still for a while: give back every buffer kept for reuse (the
    // transmit side's too) and hand the freed memory back to the system.
    void ReleaseWhenStill();

    // The frames the transmit line has read from the bridge and handed here (repeats the
    // engine drops never arrive).
    std::uint64_t FramesRead() const { return m_framesRead.load(); }

    CRxSessionList& Sessions() { return m_sessions; }
    CRxBufferPool& BufferPool() { return m_bufferPool; }

private:
    void DispatchBatch(const std::uint8_t* payload, std::size_t length);
    KernelDispatcher* KernelFor(std::uint8_t code) const;
    void Pause();

    LinkQueues& m_queues;
    Trace& m_trace;
    const std::chrono::milliseconds m_batchPause;
    std::chrono::steady_clock::time_point m_lastBreath = std::chrono::steady_clock::now();
    std::atomic<KernelDispatcher*> m_server{nullptr};
    std::atomic<KernelDispatcher*> m_client{nullptr};
    CRxSessionList m_sessions;
    CRxBufferPool m_bufferPool;
    std::atomic<std::uint64_t> m_framesRead{0};
};

} // namespace pontix
