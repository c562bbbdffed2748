#include "pipe/pipe_client.h"

#include "pipe/pipe_frame.h"
#include "pipe/pipe_name.h"
#include "platform/unix_socket.h"
#include "platform/win32_error.h"

#include <climits>

namespace pontix {

namespace {

constexpr uint32_t kMessageTooLong = 111; // the buffer overflow code

int WaitMs(uint32_t ms) {
    return ms > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(ms);
}

bool Fail(uint32_t code) {
    platform::SetLastError(code);
    return false;
}

} // namespace

bool PipeTransact(const std::string& pipeName, std::string_view message, PipeReply* reply,
                  uint64_t replyLimit, uint32_t busyWaitMs, uint32_t replyWaitMs) {
    if (reply != nullptr)
        *reply = PipeReply{};
    const auto path = PipeSocketPath(pipeName);
    if (!path)
        return false;
    uint32_t error = 0;
    platform::UnixSocket socket = platform::UnixSocket::Connect(*path, error);
    if (!socket.Valid())
        return Fail(error);
    SocketPipeStream stream(socket);

    PipeGreeting greeting;
    switch (ReadGreeting(stream, greeting, WaitMs(busyWaitMs))) {
    case FrameResult::Ok:
        break;
    case FrameResult::Timeout:
        return Fail(platform::win32::kSemTimeout);
    default:
        return Fail(platform::win32::kBrokenPipe);
    }
    if (greeting.status != kGreetingAccepted)
        return Fail(platform::win32::kAccessDenied);
    if (message.size() > greeting.inputLimit)
        return Fail(kMessageTooLong);
    if (WriteRequest(stream, message, WaitMs(busyWaitMs)) != FrameResult::Ok)
        return Fail(platform::win32::kBrokenPipe);

    // Unless bounded, the wait ends only when the service answers or the listener goes away:
    // a service may take as long as a copy runs.
    uint32_t outcome = platform::win32::kSuccess;
    if (reply != nullptr && replyLimit > 0) {
        switch (ReadReply(stream, replyLimit, *reply, WaitMs(replyWaitMs))) {
        case FrameResult::Ok:
            break;
        case FrameResult::Timeout:
            *reply = PipeReply{};
            outcome = platform::win32::kSemTimeout;
            break;
        default:
            *reply = PipeReply{};
            outcome = platform::win32::kBrokenPipe;
            break;
        }
    }
    platform::SetLastError(outcome);
    return true;
}

} // namespace pontix
