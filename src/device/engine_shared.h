#pragma once

#include <atomic>
#include <cstdint>

namespace pontix {

// The values of one running instance that its bridge engines read and advance: the two
// command sequence counters, the error and transfer counters shown in the views, the
// link-busy flag the pipe service waits on and the port speed flags. Owned by the
// instance and handed to every engine it creates.
struct EngineShared {
    std::atomic<uint32_t> controlSequence{0};
    std::atomic<uint32_t> transferSequence{0};

    std::atomic<uint32_t> readTimeouts{0};
    std::atomic<uint32_t> readErrors{0};
    std::atomic<uint32_t> writeErrors{0};
    std::atomic<uint32_t> commandsSent{0};
    std::atomic<uint32_t> commandsFailed{0};
    std::atomic<uint32_t> framesSent{0};
    std::atomic<uint32_t> framesReceived{0};

    std::atomic<uint32_t> linkBusy{0};
    std::atomic<uint32_t> localHighSpeed{0};
    std::atomic<uint32_t> remoteHighSpeed{0};
};

} // namespace pontix
