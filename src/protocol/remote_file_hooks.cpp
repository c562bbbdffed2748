#include "protocol/remote_file_hooks.h"

namespace pontix {

RemoteFileHooks::RemoteFileHooks(Trace& trace, const platform::FileSystem& files,
                                 TransferFileStore& store, KernelHost& host,
                                 ServerKernelSettings settings)
    : m_trace(trace), m_files(files), m_store(store), m_host(host), m_settings(settings) {}

void RemoteFileHooks::Attach(LinkTransport& link) {
    m_linkHost = std::make_unique<LinkKernelHost>(m_host, link.State());
    m_service = std::make_unique<RemoteFileService>(m_trace, link.Queues(), link.State(), m_files,
                                                    m_store, *m_linkHost, m_settings);
    m_service->Attach(link.Receiver());
}

bool RemoteFileHooks::QueueLogin(const std::string& lineName) {
    return m_service && m_service->Client().Login(lineName);
}

bool RemoteFileHooks::QueueLogout(const std::string& lineName) {
    return m_service && m_service->Client().DoLogout(lineName);
}

void RemoteFileHooks::EmptyKernels() {
    if (m_service)
        m_service->LinkDown();
}

void RemoteFileHooks::SendDriveList() {
    if (m_service)
        m_service->Server().SendDriveList();
}

std::optional<std::size_t> RemoteFileHooks::FillTxQueue(std::size_t limit) {
    if (!m_service)
        return std::nullopt;
    return m_service->Transmit().GenerateTxBuffer(limit);
}

} // namespace pontix
