#pragma once

// What the transmit kernel tells the kernels around it. Every default does nothing, so a
// side that has no use for a notice leaves it out.

#include <cstdint>
#include <string>

namespace pontix {

class TxFileEvents {
public:
    virtual ~TxFileEvents() = default;

    // Every file of a download group has been sent: the server answers RSP_GROUP_DONE
    // (txl_MultiFileFinish).
    virtual void MultiFileFinish(std::uint32_t /*multiId*/, std::uint16_t /*whoId*/) {}
    // A single upload was opened for sending (transfer counters, progress text).
    virtual void SingleUploadStarted(const std::u16string& /*path*/, std::uint64_t /*size*/) {}
    // The last block of a single upload is queued: its waiting operation ends well.
    virtual void UploadSent(std::uint32_t /*singleId*/) {}
    // An upload (single, or the group `multiId`) failed on this side; the waiting operation
    // ends with `error` on `path` (the file that failed).
    virtual void UploadFailed(std::uint32_t /*singleId*/, std::uint32_t /*multiId*/,
                              std::uint32_t /*error*/, const std::u16string& /*path*/) {}
};

} // namespace pontix
