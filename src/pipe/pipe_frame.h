#pragma once

#include "pipe/pipe_reply.h"
#include "pipe/pipe_stream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The framing of one pipe connection on a Unix stream socket. A connection carries exactly
// one request and at most one reply; every header word is a 32-bit little-endian number.
//
//  1. Greeting, listener to client, 12 bytes, written when the listener takes the connection
//     (so a client waiting for a busy pipe waits for this):
//        magic 0x47505850 ("PXPG") | status | input limit
//     Status 0: accepted, the input limit is the longest request the listener reads.
//     Status 5: refused (the client runs as another user); the listener then closes.
//  2. Request, client to listener:
//        length | length bytes of message (the 6-byte marker, then the text)
//     A length above the input limit is not read: the listener closes without a reply.
//  3. Reply, listener to client:
//        content length | full length | content
//     The reply message is the content followed by zero bytes up to the full length
//     (content length <= full length), so a reply padded to the output buffer size
//     travels as its text alone. A connection closed without this frame gave no reply.
namespace pontix {

inline constexpr uint32_t kGreetingMagic = 0x47505850;
inline constexpr uint32_t kGreetingAccepted = 0;
inline constexpr uint32_t kGreetingRefused = 5;
inline constexpr size_t kGreetingSize = 12;
inline constexpr size_t kRequestHeaderSize = 4;
inline constexpr size_t kReplyHeaderSize = 8;

struct PipeGreeting {
    uint32_t status = kGreetingAccepted;
    uint32_t inputLimit = 0;
};

enum class FrameResult {
    Ok,
    Closed,    // the peer closed before the frame was whole
    Timeout,   // the frame did not arrive (or leave) in time
    Error,     // the socket failed
    TooLong,   // a length above the limit; nothing was read past the header
    Malformed, // a header that cannot be (wrong magic, content longer than the reply)
};

std::array<uint8_t, kGreetingSize> EncodeGreeting(const PipeGreeting& greeting);
// Nothing when the magic is wrong.
std::optional<PipeGreeting> DecodeGreeting(const uint8_t* bytes);

FrameResult WriteGreeting(PipeStream& stream, const PipeGreeting& greeting, int timeoutMs);
FrameResult ReadGreeting(PipeStream& stream, PipeGreeting& greeting, int timeoutMs);

FrameResult WriteRequest(PipeStream& stream, std::string_view message, int timeoutMs);
// Reads one request of at most maxLength bytes. The message grows as bytes arrive, so a
// length that is announced but never sent costs no memory.
FrameResult ReadRequest(PipeStream& stream, uint32_t maxLength, std::string& message,
                        int timeoutMs);

FrameResult WriteReply(PipeStream& stream, std::string_view content, uint32_t fullLength,
                       int timeoutMs);
// Reads a reply, keeping at most contentLimit bytes of its content (the rest is left unread,
// as a short read of a long message would); reply.size is the full length as sent.
FrameResult ReadReply(PipeStream& stream, uint64_t contentLimit, PipeReply& reply, int timeoutMs);

} // namespace pontix
