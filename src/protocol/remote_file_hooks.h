#pragma once

// The remote file service as the link sees it: the link's calls into the program (login,
// logout, emptying the kernels, refilling the transmit queue) reach the kernels here. The
// service is built on the link's own queues and state once the link exists.

#include "link/link_hooks.h"
#include "link/link_transport.h"
#include "protocol/link_kernel_host.h"
#include "protocol/remote_file_service.h"

#include <memory>

namespace pontix {

class RemoteFileHooks : public LinkHooks {
public:
    RemoteFileHooks(Trace& trace, const platform::FileSystem& files, TransferFileStore& store,
                    KernelHost& host, ServerKernelSettings settings);

    // Builds the service on the link and hands it the link's received messages. Called once,
    // before the link's threads start.
    void Attach(LinkTransport& link);
    // Null until attached.
    RemoteFileService* Service() { return m_service.get(); }

    bool QueueLogin(const std::string& lineName) override;
    bool QueueLogout(const std::string& lineName) override;
    void EmptyKernels() override;
    void SendDriveList() override;
    std::optional<std::size_t> FillTxQueue(std::size_t limit) override;

private:
    Trace& m_trace;
    const platform::FileSystem& m_files;
    TransferFileStore& m_store;
    KernelHost& m_host;
    ServerKernelSettings m_settings;
    std::unique_ptr<LinkKernelHost> m_linkHost;
    std::unique_ptr<RemoteFileService> m_service;
};

} // namespace pontix
