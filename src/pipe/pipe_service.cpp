#include "pipe/pipe_service.h"

namespace pontix {

PipeService::PipeService(Trace& trace, ServiceLink& link, RegistryAccess& registry,
                         ServiceRemoteHost& remote, ServiceCopyDriver& copier,
                         std::mutex& hostCalls, PipeParams params, ServiceModuleHost* modules)
    : m_settings(params), m_channel(trace, m_state, link),
      m_notifier(trace, m_state, link, registry, params.outputSize),
      m_jobs(trace, m_state, link, remote, copier, m_notifier, m_channel, hostCalls),
      m_node(trace, m_state, link, registry, remote, m_jobs, m_channel, hostCalls, modules),
      m_listener(m_settings, trace, &m_node, kClientsAtOnce) {}

PipeService::~PipeService() {
    Stop();
}

bool PipeService::Start() {
    return m_listener.StartListen();
}

void PipeService::Stop() {
    m_node.Shutdown();
    m_listener.StopListen();
    m_jobs.WaitJobs();
}

} // namespace pontix
