#pragma once

#include "pipe/pipe_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pontix::tools {

// One request at a time to the service pipe of a running pontix, with the service marker.
class ServiceClient {
public:
    explicit ServiceClient(std::string pipeName, uint32_t busyWaitMs = kPipeBusyWaitMs)
        : m_pipeName(std::move(pipeName)), m_busyWaitMs(busyWaitMs) {}

    // The reply text (up to its first zero byte; empty when the service wrote none), or
    // nothing when the request could not be delivered (LastError says why).
    std::optional<std::string> Request(std::string_view text);

    const std::string& PipeName() const { return m_pipeName; }
    // Why the last request was not delivered, in words for the user.
    const std::string& LastError() const { return m_lastError; }

private:
    std::string m_pipeName;
    uint32_t m_busyWaitMs;
    std::string m_lastError;
};

// A delivery failure code of the pipe client in words.
std::string DeliveryErrorText(uint32_t code);

} // namespace pontix::tools
