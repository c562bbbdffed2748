#pragma once

// Extra XML texts from the other PC go by their ExtraXmlCommand: client-program requests
// (HookAppService) to the request forwarding, module lists to the module host.

#include "app/trace.h"
#include "pipe/server_node_notify.h"

#include <atomic>
#include <functional>
#include <string>

namespace pontix {

class ExtraXmlRouter {
public:
    explicit ExtraXmlRouter(Trace& trace) : m_trace(trace) {}

    // Set once before the link starts and cleared after it stopped.
    void SetForwarding(CServerNodeNotify* forwarding) { m_forwarding.store(forwarding); }
    void SetModuleLists(std::function<void(const std::string&)> modules) {
        m_modules = std::move(modules);
    }

    void Route(const std::string& xml);

private:
    Trace& m_trace;
    std::atomic<CServerNodeNotify*> m_forwarding{nullptr};
    std::function<void(const std::string&)> m_modules;
};

} // namespace pontix
