#pragma once

#include "app/registry_access.h"
#include "app/trace.h"
#include "pipe/client_notifier.h"
#include "pipe/copy_jobs.h"
#include "pipe/named_pipe_server.h"
#include "pipe/pipe_settings.h"
#include "pipe/server_node.h"
#include "pipe/service_hosts.h"
#include "pipe/service_link.h"
#include "pipe/service_modules.h"
#include "pipe/service_state.h"
#include "pipe/u_channel.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace pontix {

// The whole pipe service of one instance: its state, the command service on the service
// pipe, the notices to client programs and the job threads.
class PipeService {
public:
    // Client programs served at once: a long walk or copy of one holds up no other. One more
    // waits, as for a busy pipe, until one of them is done.
    static constexpr size_t kClientsAtOnce = 16;

    // hostCalls: the instance's host-call lock (HostSharedState::m_hostCalls), held around
    // every operation of the service that calls a host or the copy driver.
    PipeService(Trace& trace, ServiceLink& link, RegistryAccess& registry,
                ServiceRemoteHost& remote, ServiceCopyDriver& copier, std::mutex& hostCalls,
                PipeParams params, ServiceModuleHost* modules = nullptr);
    PipeService(const PipeService&) = delete;
    PipeService& operator=(const PipeService&) = delete;
    ~PipeService();

    // Starts the listener on the service pipe; false when it could not start.
    bool Start();
    // Ends the waits of running requests, the listener (after the requests it serves) and
    // then every job thread.
    void Stop();

    ServiceState& State() { return m_state; }
    ClientNotifier& Notifier() { return m_notifier; }
    CopyJobs& Jobs() { return m_jobs; }
    CServerNode& Node() { return m_node; }
    UChannel& Channel() { return m_channel; }
    CNamedPipeServer& Listener() { return m_listener; }
    PipeSettings& Settings() { return m_settings; }

private:
    ServiceState m_state;
    PipeSettings m_settings;
    UChannel m_channel;
    ClientNotifier m_notifier;
    CopyJobs m_jobs;
    CServerNode m_node;
    CNamedPipeServer m_listener;
};

} // namespace pontix
