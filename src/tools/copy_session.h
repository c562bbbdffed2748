#pragma once

#include "app/trace.h"
#include "tools/copy_notices.h"
#include "tools/service_client.h"
#include "tools/service_requests.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pontix::tools {

struct CopyOutcome {
    bool success = false;
    bool cancelled = false;
    std::string error;       // for the user; the engine's own text where it gave one
    bool errorShown = false; // the error is a message of pontix the observer has shown
};

struct CopySessionOptions {
    // 0: wait as long as the job runs and the other PC stays on line.
    uint32_t timeoutSeconds = 0;
    // How often the link is checked while waiting for the finish notice.
    uint32_t statusIntervalMs = 2000;
    // A job that pontix tells nothing about for this long (no progress, question, message
    // or finish) is given up: pontix may have taken the job without being able to run it,
    // and then never sends its finish notice.
    uint32_t quietLimitSeconds = 60;
};

// Runs one asynchronous copy job: listens on a notice pipe of its own, which the request
// names for the job's notices, sends the request, answers the notices through the observer
// and waits for the finish notice. The job fails when pontix reports an error, the other
// PC goes off line, pontix goes away, pontix stays silent about the job, or the time-out
// passes. A first interrupt cancels the job (the cancel poll answers yes, and pontix is told
// to abort), a second one stops waiting.
class CopySession {
public:
    // waitInterrupt(ms) waits up to ms and returns true when the user interrupted.
    CopySession(ServiceClient& client, Trace& trace, CopyObserver& observer,
                std::function<bool(int)> waitInterrupt, CopySessionOptions options = {});

    CopyOutcome Run(CopyJob job);

private:
    ServiceClient& m_client;
    Trace& m_trace;
    CopyObserver& m_observer;
    std::function<bool(int)> m_waitInterrupt;
    CopySessionOptions m_options;
};

// A pipe name and a session id that no other client of this user has at the same time.
std::string UniqueNoticePipeName();
std::string UniqueSessionId();

} // namespace pontix::tools
