#include "link/link_queues.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace pontix {

LinkQueues::LinkQueues(std::uint32_t firstSessionId)
    : m_lstTxRecycle(m_queueLimit, true), m_lstRxRecycle(m_queueLimit, false),
      m_sessionId(firstSessionId) {}

std::uint32_t LinkQueues::NextFrameNumber() {
    std::lock_guard lock(m_frameNumberLock);
    return ++m_frameNumber;
}

void LinkQueues::ResetFrameNumber() {
    std::lock_guard lock(m_frameNumberLock);
    m_frameNumber = 0;
}

void LinkQueues::CutMessage(const std::uint8_t* data, std::size_t length,
                            const std::function<void(FramePtr)>& sink) {
    const std::size_t count = (length + kFrameMaxPayload - 1) / kFrameMaxPayload;
    const std::uint32_t sessionId = ++m_sessionId;
    std::size_t offset = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t part = std::min(kFrameMaxPayload, length - offset);
        FramePtr frame = GetTxBuffer();
        FrameHeader header;
        header.frameNumber = NextFrameNumber();
        header.sessionId = sessionId;
        header.chunkIndex = static_cast<std::uint32_t>(index);
        header.chunkCount = static_cast<std::uint32_t>(count);
        header.payloadLength = static_cast<std::uint32_t>(part);
        std::memcpy(frame->bytes + kFramePayloadOffset, data + offset, part);
        WriteFrameHeader(frame->bytes, header);
        frame->length = kFrameSize;
        sink(std::move(frame));
        offset += part;
    }
}

FramePtr LinkQueues::BuildEndMark() {
    static const std::uint8_t zeros[kEndMarkLength] = {};
    FramePtr mark;
    CutMessage(zeros, sizeof zeros, [&](FramePtr frame) { mark = std::move(frame); });
    return mark;
}

int LinkQueues::PutTxData(const void* data, std::size_t length, bool endMark) {
    if (data == nullptr || length == 0)
        return 0;
    std::lock_guard lock(m_sendLock);
    // Each frame joins the queue as soon as it is cut, so the transmit line can start writing
    // a long message before its last frame exists.
    CutMessage(static_cast<const std::uint8_t*>(data), length,
               [&](FramePtr frame) { m_lstTxData.PushBack(std::move(frame)); });
    if (endMark)
        m_lstTxData.PushBack(BuildEndMark());
    return 1;
}

int LinkQueues::PutTxDataFirst(const void* data, std::size_t length, bool endMark) {
    if (data == nullptr || length == 0)
        return 0;
    std::lock_guard lock(m_sendLock);
    FrameDeque frames;
    CutMessage(static_cast<const std::uint8_t*>(data), length,
               [&](FramePtr frame) { frames.push_back(std::move(frame)); });
    if (endMark)
        m_lstTxData.PushBack(BuildEndMark());
    m_lstTxData.PushFrontAll(std::move(frames));
    return 1;
}

int LinkQueues::PutTxFrame(const void* frame, std::size_t length) {
    if (frame == nullptr || length == 0)
        return 0;
    std::lock_guard lock(m_sendLock);
    FramePtr buffer = GetTxBuffer();
    std::memcpy(buffer->bytes, frame, std::min(length, kFrameSize));
    CopyHeaderToTrailer(buffer->bytes);
    buffer->length = kFrameSize;
    m_lstTxData.PushBack(std::move(buffer));
    return 1;
}

void LinkQueues::ClearAllQueues() {
    m_lstTxData.Clear();
    m_lstTxRecycle.Clear();
    m_lstRxData.Clear();
    m_lstRxRecycle.Clear();
    m_lastFrameReceived.store(0, std::memory_order_relaxed);
    m_framesReceived.store(0, std::memory_order_relaxed);
}

void LinkQueues::NoteFrameReceived(std::uint32_t frameNumber) {
    m_lastFrameReceived.store(frameNumber, std::memory_order_relaxed);
    m_framesReceived.fetch_add(1, std::memory_order_relaxed);
}

} // namespace pontix
