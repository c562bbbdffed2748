// The pipe framing as the listener and the clients read it: a request frame with its marker
// and pipe-control text, a reply frame and a greeting, all from untrusted bytes.
#include "pipe/pipe_control.h"
#include "pipe/pipe_frame.h"
#include "pipe/pipe_marker.h"
#include "support/memory_pipe_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace pontix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    MemoryPipeStream requestStream(input);
    std::string message;
    if (ReadRequest(requestStream, 64 * 1024, message, 0) == FrameResult::Ok) {
        if (message.size() + kRequestHeaderSize > size)
            std::abort();
        if (StartsWithMarker(message, kServiceMarker) &&
            message.size() - kPipeMarkerSize < kPipeControlTextLimit) {
            const PipeControlRequest request =
                ParsePipeControl(std::string_view(message).substr(kPipeMarkerSize));
            if (request.valid && request.inputSize > kMaxPipeBufferSize)
                std::abort();
        }
    }

    MemoryPipeStream replyStream(input);
    PipeReply reply;
    if (ReadReply(replyStream, 4096, reply, 0) == FrameResult::Ok) {
        if (reply.content.size() > 4096 || reply.content.size() > reply.size)
            std::abort();
        (void)reply.Text();
    }

    MemoryPipeStream greetingStream(input);
    PipeGreeting greeting;
    (void)ReadGreeting(greetingStream, greeting, 0);

    // Whatever is written as a request reads back unchanged.
    MemoryPipeStream out;
    if (WriteRequest(out, input, 0) == FrameResult::Ok) {
        MemoryPipeStream back(out.Output());
        std::string again;
        if (ReadRequest(back, UINT32_MAX, again, 0) != FrameResult::Ok || again != input)
            std::abort();
    }
    return 0;
}
