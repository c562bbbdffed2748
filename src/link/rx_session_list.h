#pragma once

#include "app/trace.h"
#include "link/frame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pontix {

// Reassembly of messages that span several frames. Used by the receive thread only.
//
// A session whose message never completes (a torn message whose frames are lost for good)
// would otherwise hold its frames for the life of the program; a session is dropped when no
// frame has joined it for kSessionIdleLimit, and when more than kMaxOpenSessions are open the
// least recently fed one makes room. The sender keeps the frames of one message together, so
// in a healthy link at most a few sessions are open at once, and a frame of a live message
// arrives far more often than once every 30 seconds even on a slow cable.
class CRxSessionList {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kSessionIdleLimit{30000};
    static constexpr std::size_t kMaxOpenSessions = 64;
    // Free chunk records kept while data flows (a 64 MiB message holds 1025 chunks) and
    // when the receive side is idle.
    static constexpr std::size_t kChunkPoolLimit = 1024;
    static constexpr std::size_t kChunkPoolIdleSize = 256;
    static constexpr std::size_t kMaxLostIndexesTraced = 64;

    enum class AddResult { Incomplete, Complete, CompleteWithLoss, Rejected };

    explicit CRxSessionList(Trace& trace, Clock clock = nullptr);
    CRxSessionList(const CRxSessionList&) = delete;
    CRxSessionList& operator=(const CRxSessionList&) = delete;
    ~CRxSessionList();

    // Copies the frame into a chunk record and adds it to its session. A frame whose header
    // does not fit (payload too long, chunk index not below the count) is rejected.
    AddResult AddChunk(const std::uint8_t* frame);

    // Total payload bytes a complete session holds; 0 for an unknown session.
    std::size_t SessionTotal(std::uint32_t sessionId) const;

    // Concatenates the payloads of a complete session in chunk order into `out` (which holds
    // at least SessionTotal bytes), removes the session and recycles its chunks.
    bool TakeMessage(std::uint32_t sessionId, std::uint8_t* out, std::size_t capacity);

    // Drops sessions that have waited longer than the idle limit.
    void DropStaleSessions();
    // Keeps at most `keep` free chunk records.
    void TrimChunkPool(std::size_t keep = kChunkPoolIdleSize);

    std::size_t SessionCount() const { return m_sessions.size(); }
    std::size_t ChunkPoolSize() const { return m_chunkPool.size(); }

private:
    struct Chunk {
        std::uint8_t bytes[kFrameSize];
    };
    using ChunkPtr = std::unique_ptr<Chunk>;
    struct Session {
        std::uint32_t expectedCount = 0;
        std::size_t total = 0;
        std::map<std::uint32_t, ChunkPtr> chunks; // by chunk index
        std::chrono::steady_clock::time_point lastFed;
    };

    ChunkPtr TakeChunk();
    void RecycleChunks(Session& session);
    void DropSession(std::map<std::uint32_t, Session>::iterator it, const char* why);
    void MakeRoomForSession();
    void TraceLoss(std::uint32_t sessionId, const Session& session);

    Trace& m_trace;
    Clock m_clock;
    std::map<std::uint32_t, Session> m_sessions;
    std::vector<ChunkPtr> m_chunkPool;
};

} // namespace pontix
