#pragma once

// The listening client program of the U-Channel: requests that a client program on the
// other PC sends here ("NP_Cmd_Issue_Request_To_Remote" there) reach this client's pipe
// wrapped as "NP_Cmd_Handle_Remote_Request"; it takes each one (answering the pipe with
// Success, so that pontix counts it as handled) and may issue an answer back over the
// U-Channel, addressed to the asking program's pipe.

#include "pipe/pipe_service_handler.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace pontix::tools {

class RemoteRequestListener : public PipeServiceHandler {
public:
    // The reply to one message (the text after the marker): Success for every forwarded
    // request and notice, which are kept to be taken in order.
    std::string Answer(std::string_view text);
    void ServiceProvider(std::string_view message, PipeReplyBuffer& reply) override;

    struct Received {
        bool request = false; // a forwarded request (else another notice of pontix)
        std::string text;     // the request as the other PC's client wrote it, or the notice
    };
    // Waits up to timeoutMs for the next message; false when none came.
    bool Next(Received& received, std::uint32_t timeoutMs);

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Received> m_received;
};

// The request that registers a listening client's pipe with pontix.
std::string RegisterPipeRequest(const std::string& pipeName);
// The request that hands a text to pontix for the other PC.
std::string IssueToRemoteRequest(const std::string& payload);
// The answer to a forwarded request: a general status (Success) carrying the answer text,
// addressed to the asker's pipe and session named in the request.
std::string RemoteAnswerText(const std::string& request, const std::string& answer);

} // namespace pontix::tools
