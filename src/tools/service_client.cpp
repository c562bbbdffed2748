#include "tools/service_client.h"

#include "app/command_line.h"
#include "pipe/pipe_marker.h"
#include "platform/win32_error.h"

namespace pontix::tools {

namespace {

constexpr uint32_t kMessageTooLong = 111;

} // namespace

std::string DeliveryErrorText(uint32_t code) {
    switch (code) {
    case platform::win32::kFileNotFound:
        return "nothing listens on this pipe (is pontix running?)";
    case platform::win32::kSemTimeout:
        return "the pipe stayed busy";
    case platform::win32::kAccessDenied:
        return "the pipe belongs to another user";
    case kMessageTooLong:
        return "the request is longer than the pipe takes";
    default:
        break;
    }
    const std::string text = platform::SystemErrorText(code);
    return text.empty() ? "error " + std::to_string(code) : text;
}

std::optional<std::string> ServiceClient::Request(std::string_view text) {
    PipeReply reply;
    if (!PipeTransact(m_pipeName, MarkedMessage(kServiceMarkerKind, text), &reply,
                      kDefaultPipeBufferSize, m_busyWaitMs)) {
        m_lastError = m_pipeName + ": " + DeliveryErrorText(platform::LastError());
        return std::nullopt;
    }
    return reply.Text();
}

} // namespace pontix::tools
