#pragma once

#include "pipe/pipe_reply.h"

#include <string_view>

namespace pontix {

// What a pipe listener does with a request: the command service plugs in here.
class PipeServiceHandler {
public:
    virtual ~PipeServiceHandler() = default;

    // Serves one request that carries the service marker; message is the whole pipe message
    // as received (marker included). The reply buffer is all zeros on entry, and what the
    // handler leaves in it is the reply. Runs on a thread of the listener: one request at a
    // time, or several together when the listener serves several clients at once.
    virtual void ServiceProvider(std::string_view message, PipeReplyBuffer& reply) = 0;
};

} // namespace pontix
