#pragma once

#include "app/trace.h"
#include "pipe/service_link.h"
#include "pipe/service_state.h"

#include <string>

namespace pontix {

// Requests for the other PC's Pontix that travel inside an extra XML request, ahead of the
// transmit queue, and are served there by its remote request forwarding.
class UChannel {
public:
    UChannel(Trace& trace, ServiceState& state, ServiceLink& link)
        : m_trace(trace), m_state(state), m_link(link) {}

    // Wraps the text as a HookAppService command and sends it; with wake set the link's
    // current burst of reads is cut short.
    bool Issue(const std::string& text, bool wake);
    // Has the client programs on the other PC refresh their drive lists.
    void DriveUpdateNotice();
    // Tells the other PC that a file operation begins or ends here, while reports count.
    void RemoteOperationNotice(bool begin);

private:
    Trace& m_trace;
    ServiceState& m_state;
    ServiceLink& m_link;
};

} // namespace pontix
