#include "link/rx_session_list.h"

#include <cstring>
#include <string>
#include <utility>

namespace pontix {

CRxSessionList::CRxSessionList(Trace& trace, Clock clock)
    : m_trace(trace), m_clock(std::move(clock)) {
    if (!m_clock)
        m_clock = [] { return std::chrono::steady_clock::now(); };
}

CRxSessionList::~CRxSessionList() = default;

CRxSessionList::ChunkPtr CRxSessionList::TakeChunk() {
    if (m_chunkPool.empty())
        return ChunkPtr(new Chunk);
    ChunkPtr chunk = std::move(m_chunkPool.back());
    m_chunkPool.pop_back();
    return chunk;
}

void CRxSessionList::RecycleChunks(Session& session) {
    for (auto& [index, chunk] : session.chunks) {
        if (m_chunkPool.size() <= kChunkPoolLimit)
            m_chunkPool.push_back(std::move(chunk));
    }
    session.chunks.clear();
    session.total = 0;
}

void CRxSessionList::DropSession(std::map<std::uint32_t, Session>::iterator it, const char* why) {
    PX_TRACE(m_trace, TraceChannel::General,
             "PX::Session Id [%u] dropped (%s), %zu of %u chunks held", it->first, why,
             it->second.chunks.size(), it->second.expectedCount);
    RecycleChunks(it->second);
    m_sessions.erase(it);
}

void CRxSessionList::DropStaleSessions() {
    const auto now = m_clock();
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        auto next = std::next(it);
        if (now - it->second.lastFed > kSessionIdleLimit)
            DropSession(it, "incomplete too long");
        it = next;
    }
}

void CRxSessionList::MakeRoomForSession() {
    DropStaleSessions();
    while (m_sessions.size() >= kMaxOpenSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it->second.lastFed < oldest->second.lastFed)
                oldest = it;
        }
        DropSession(oldest, "too many open sessions");
    }
}

CRxSessionList::AddResult CRxSessionList::AddChunk(const std::uint8_t* frame) {
    const FrameHeader header = ReadFrameHeader(frame);
    if (header.payloadLength > kFrameMaxPayload || header.chunkCount == 0 ||
        header.chunkIndex >= header.chunkCount) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::Session Id [%u] frame rejected: chunk %u of %u, payload %u", header.sessionId,
                 header.chunkIndex, header.chunkCount, header.payloadLength);
        return AddResult::Rejected;
    }

    auto it = m_sessions.find(header.sessionId);
    if (it == m_sessions.end()) {
        PX_TRACE(m_trace, TraceChannel::General, "PX::Session Id [%u] add !!!!", header.sessionId);
        MakeRoomForSession();
        it = m_sessions.emplace(header.sessionId, Session{}).first;
        it->second.expectedCount = header.chunkCount;
    }
    Session& session = it->second;
    if (header.chunkIndex == 0 && !session.chunks.empty()) {
        // The message is starting over.
        RecycleChunks(session);
        session.expectedCount = header.chunkCount;
    }
    if (header.chunkCount != session.expectedCount) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::Session Id [%u] frame rejected: count %u, session expects %u",
                 header.sessionId, header.chunkCount, session.expectedCount);
        return AddResult::Rejected;
    }

    ChunkPtr chunk = TakeChunk();
    std::memcpy(chunk->bytes, frame, kFrameSize);
    auto& slot = session.chunks[header.chunkIndex];
    if (slot) {
        // A chunk that came twice replaces its first copy instead of counting twice.
        session.total -= ReadFrameHeader(slot->bytes).payloadLength;
        if (m_chunkPool.size() <= kChunkPoolLimit)
            m_chunkPool.push_back(std::move(slot));
    }
    slot = std::move(chunk);
    session.total += header.payloadLength;
    session.lastFed = m_clock();

    if (session.chunks.size() == session.expectedCount) {
        PX_TRACE(m_trace, TraceChannel::General, "PX::Session Id [%u] done.1 !!!!",
                 header.sessionId);
        return AddResult::Complete;
    }
    if (header.chunkIndex + 1 != header.chunkCount)
        return AddResult::Incomplete;
    TraceLoss(header.sessionId, session);
    return AddResult::CompleteWithLoss;
}

void CRxSessionList::TraceLoss(std::uint32_t sessionId, const Session& session) {
    if (!m_trace.IsOn(TraceChannel::General))
        return;
    m_trace.Printf("PX::Session Id [%u] done.2 !!!!", sessionId);
    std::string lost;
    std::size_t listed = 0;
    std::uint32_t firstMissing = session.expectedCount;
    for (std::uint32_t index = 0; index < session.expectedCount; ++index) {
        if (session.chunks.count(index))
            continue;
        if (firstMissing == session.expectedCount)
            firstMissing = index;
        if (listed == kMaxLostIndexesTraced) {
            lost += "...";
            break;
        }
        lost += std::to_string(index) + " -";
        ++listed;
    }
    m_trace.Printf("PX::Session Id [%u]-total[%u], lost [%s] !!!!", sessionId,
                   session.expectedCount, lost.c_str());
    if (firstMissing > 0 && firstMissing < session.expectedCount) {
        auto before = session.chunks.find(firstMissing - 1);
        if (before != session.chunks.end()) {
            const std::uint8_t* bytes = before->second->bytes;
            m_trace.Printf("PX::Session Id [%u]-[%08X][%08X][%08X][%08X][%08X]", sessionId,
                           ReadLe32(bytes), ReadLe32(bytes + 4), ReadLe32(bytes + 8),
                           ReadLe32(bytes + 12), ReadLe32(bytes + 16));
        }
    }
}

std::size_t CRxSessionList::SessionTotal(std::uint32_t sessionId) const {
    auto it = m_sessions.find(sessionId);
    return it == m_sessions.end() ? 0 : it->second.total;
}

bool CRxSessionList::TakeMessage(std::uint32_t sessionId, std::uint8_t* out, std::size_t capacity) {
    auto it = m_sessions.find(sessionId);
    if (it == m_sessions.end())
        return false;
    Session& session = it->second;
    if (session.chunks.size() != session.expectedCount || capacity < session.total)
        return false;
    std::size_t offset = 0;
    for (const auto& [index, chunk] : session.chunks) {
        const std::uint32_t length = ReadFrameHeader(chunk->bytes).payloadLength;
        std::memcpy(out + offset, chunk->bytes + kFramePayloadOffset, length);
        offset += length;
    }
    RecycleChunks(session);
    m_sessions.erase(it);
    return true;
}

void CRxSessionList::TrimChunkPool(std::size_t keep) {
    if (m_chunkPool.size() > keep)
        m_chunkPool.resize(keep);
}

} // namespace pontix
