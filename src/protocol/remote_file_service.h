#pragma once

// The remote file service of one instance: the transfer table, the upload writer, the
// transmit kernel and the server and client kernels, wired to each other and to one link.

#include "app/trace.h"
#include "link/link_queues.h"
#include "link/link_state.h"
#include "link/rx_dispatcher.h"
#include "protocol/client_kernel.h"
#include "protocol/kernel_host.h"
#include "protocol/server_kernel.h"
#include "protocol/transfer_table.h"
#include "protocol/tx_file_kernel.h"
#include "protocol/upload_writer.h"

namespace pontix {

class RemoteFileService {
public:
    RemoteFileService(Trace& trace, LinkQueues& queues, LinkState& state,
                      const platform::FileSystem& files, TransferFileStore& store, KernelHost& host,
                      ServerKernelSettings settings, UploadWriter::Options writerOptions = {});
    RemoteFileService(const RemoteFileService&) = delete;
    RemoteFileService& operator=(const RemoteFileService&) = delete;

    // Hands the link's received messages to the two kernels.
    void Attach(RxDispatcher& receiver) { receiver.SetKernels(&m_server, &m_client); }

    // The link went down: waiting operations fail, lists and sessions are emptied, files
    // being received are deleted; the peer mode goes back to 3.
    void LinkDown();

    CSKernel& Server() { return m_server; }
    CCKernel& Client() { return m_client; }
    TxFileKernel& Transmit() { return m_transmit; }
    TransferTable& Table() { return m_table; }

private:
    // Routes the transmit kernel's notices to the kernel that owns each.
    class Events : public TxFileEvents {
    public:
        explicit Events(RemoteFileService& service) : m_service(service) {}
        void MultiFileFinish(std::uint32_t multiId, std::uint16_t whoId) override {
            m_service.m_server.txl_MultiFileFinish(multiId, whoId);
        }
        void UploadSent(std::uint32_t singleId) override {
            m_service.m_client.UploadSent(singleId);
        }
        void UploadFailed(std::uint32_t singleId, std::uint32_t multiId, std::uint32_t error,
                          const std::u16string& path) override {
            m_service.m_client.UploadFailed(singleId, multiId, error, path);
        }

    private:
        RemoteFileService& m_service;
    };

    LinkState& m_state;
    TransferTable m_table;
    UploadWriter m_writer;
    Events m_events;
    TxFileKernel m_transmit;
    CSKernel m_server;
    CCKernel m_client;
};

} // namespace pontix
