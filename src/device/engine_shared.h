#pragma once

#include <atomic>
#include <cstdint>

namespace pontix {

// The values of one running instance that its bridge engines read and advance: the two
// command sequence counters, the error and transfer counters shown in the views and the
// link-busy flag the pipe service waits on. Owned by the instance and handed to every
// engine it creates. (The port speed flags live in the link state only.)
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
};

} // namespace pontix
