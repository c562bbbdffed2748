#include "link/rx_dispatcher.h"

#include "platform/free_memory.h"

#include <thread>
#include <utility>

namespace pontix {

namespace {

bool IsImmediateCommand(std::uint8_t code) {
    return code == 13 || code == 15 || code == 17 || code == 20;
}
constexpr std::uint8_t kQueueJumpCommand = 64;

} // namespace

RxDispatcher::RxDispatcher(LinkQueues& queues, Trace& trace, std::chrono::milliseconds batchPause,
                           CRxSessionList::Clock clock)
    : m_queues(queues), m_trace(trace), m_batchPause(batchPause),
      m_sessions(trace, std::move(clock)) {}

void RxDispatcher::QueueReceivedFrame(FramePtr frame) {
    if (!frame)
        return;
    m_framesRead.fetch_add(1);
    const FrameHeader header = ReadFrameHeader(frame->bytes);
    const bool single = frame->length == kFrameSize && header.chunkCount == 1 &&
                        header.chunkIndex == 0 && header.payloadLength >= 1 &&
                        header.payloadLength <= kFrameMaxPayload;
    const std::uint8_t code = frame->bytes[kFramePayloadOffset];
    if (single && IsImmediateCommand(code)) {
        DispatchFrame(*frame);
        m_queues.ReturnRxBuffer(std::move(frame));
    } else if (single && code == kQueueJumpCommand) {
        m_queues.m_lstRxData.PushFront(std::move(frame));
    } else {
        m_queues.m_lstRxData.PushBack(std::move(frame));
    }
}

int RxDispatcher::ProcessReceivedFrames(const std::atomic<bool>& run) {
    int found = 0;
    while (run.load(std::memory_order_relaxed)) {
        FramePtr frame = m_queues.m_lstRxData.PopFront();
        if (!frame)
            break;
        found = 1;
        DispatchFrame(*frame);
        m_queues.ReturnRxBuffer(std::move(frame));
    }
    return found;
}

void RxDispatcher::DispatchFrame(const Frame& frame) {
    if (frame.length != kFrameSize)
        return;
    const FrameHeader header = ReadFrameHeader(frame.bytes);
    m_queues.NoteFrameReceived(header.frameNumber);
    if (header.chunkCount == 1) {
        if (header.chunkIndex != 0 || header.payloadLength > kFrameMaxPayload) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "PX::Session Id [%u] frame rejected: chunk %u of 1, payload %u",
                     header.sessionId, header.chunkIndex, header.payloadLength);
            return;
        }
        DispatchPayload(frame.bytes + kFramePayloadOffset, header.payloadLength);
        return;
    }
    const auto result = m_sessions.AddChunk(frame.bytes);
    if (result == CRxSessionList::AddResult::CompleteWithLoss) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::Session Id [%u] exception with complete verify !!!!", header.sessionId);
        return;
    }
    if (result != CRxSessionList::AddResult::Complete)
        return;
    const std::size_t total = m_sessions.SessionTotal(header.sessionId);
    MessageBuffer buffer = m_bufferPool.Get(total);
    if (m_sessions.TakeMessage(header.sessionId, buffer.data.get(), buffer.size))
        DispatchPayload(buffer.data.get(), total);
    m_bufferPool.Return(std::move(buffer));
}

KernelDispatcher* RxDispatcher::KernelFor(std::uint8_t code) const {
    return code < kFirstClientCode ? m_server.load() : m_client.load();
}

void RxDispatcher::Pause() {
    if (m_batchPause.count() <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastBreath < kBreathInterval) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(m_batchPause);
    m_lastBreath = std::chrono::steady_clock::now();
}

void RxDispatcher::DispatchPayload(const std::uint8_t* payload, std::size_t length) {
    if (payload == nullptr || length == 0)
        return;
    if (payload[0] == kBatchCode) {
        DispatchBatch(payload, length);
        return;
    }
    KernelDispatcher* kernel = KernelFor(payload[0]);
    if (kernel == nullptr) {
        PX_TRACE(m_trace, TraceChannel::General, "PX::message 0x%02X of %zu bytes: no kernel",
                 payload[0], length);
        return;
    }
    std::size_t consumed = 0;
    kernel->Dispatch(payload, length, consumed);
}

void RxDispatcher::DispatchBatch(const std::uint8_t* payload, std::size_t length) {
    if (length < kBatchHeaderSize) {
        PX_TRACE(m_trace, TraceChannel::General, "PX::batch of %zu bytes dropped: no header",
                 length);
        return;
    }
    const std::uint32_t count = ReadLe32(payload + 1);
    std::size_t offset = kBatchHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (offset >= length) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "PX::batch ended after %u of %u packets: no bytes left", i, count);
            break;
        }
        KernelDispatcher* kernel = KernelFor(payload[offset]);
        if (kernel == nullptr) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "PX::batch packet 0x%02X dropped: no kernel, batch stopped", payload[offset]);
            break;
        }
        const std::size_t available = length - offset;
        std::size_t consumed = 0;
        const int goOn = kernel->Dispatch(payload + offset, available, consumed);
        Pause();
        if (goOn == 0)
            break;
        // A packet must move the batch forward and stay inside it; anything else would read
        // the same bytes again or past the end.
        if (consumed == 0 || consumed > available) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "PX::batch stopped: packet 0x%02X consumed %zu of %zu bytes", payload[offset],
                     consumed, available);
            break;
        }
        offset += consumed;
    }
    Pause();
}

void RxDispatcher::TrimWhenIdle() {
    m_queues.m_lstRxRecycle.Clear();
    m_bufferPool.Trim();
    m_sessions.TrimChunkPool();
    m_sessions.DropStaleSessions();
}

void RxDispatcher::ReleaseWhenStill() {
    TrimWhenIdle();
    m_queues.m_lstTxRecycle.Clear();
    m_bufferPool.Trim(0);
    m_sessions.TrimChunkPool(0);
    platform::ReturnFreeMemory();
}

} // namespace pontix
