#pragma once

#include <cstddef>
#include <cstdint>

namespace pontix {

// What the link hands received messages to. The server kernel takes requests (first byte
// below 0xA0), the client kernel takes answers (0xA0 and above).
//
// Dispatch is called on the receive thread, one message at a time; the server kernel's
// Dispatch is also called on the transmit-line thread for the immediate commands 13, 15, 17
// and 20, so a server kernel must accept calls from both threads.
class KernelDispatcher {
public:
    virtual ~KernelDispatcher() = default;

    // `packet` holds `available` bytes: the whole message, or for a packet inside a batch the
    // rest of the batch. Sets `consumed` to the bytes the packet took (inside a batch the next
    // packet starts there). Returns nonzero to go on with the batch, 0 to stop it.
    virtual int Dispatch(const std::uint8_t* packet, std::size_t available,
                         std::size_t& consumed) = 0;
};

} // namespace pontix
