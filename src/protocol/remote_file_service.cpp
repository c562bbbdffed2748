#include "protocol/remote_file_service.h"

namespace pontix {

RemoteFileService::RemoteFileService(Trace& trace, LinkQueues& queues, LinkState& state,
                                     const platform::FileSystem& files, TransferFileStore& store,
                                     KernelHost& host, ServerKernelSettings settings,
                                     UploadWriter::Options writerOptions)
    : m_state(state), m_table(store), m_writer(store, trace, writerOptions), m_events(*this),
      m_transmit(trace, queues, state, m_table, store, m_events),
      m_server(trace, queues, state, m_table, store, m_transmit, m_writer, files, host, settings),
      m_client(trace, queues, state, m_table, store, m_transmit, host, settings.m_osClass) {
    m_server.SetRemoteLogoutAction([this] { m_client.ClearRemoteDrives(); });
    // A login from the other PC while this side still counts on its former session (the
    // other side saw a link loss that this side did not): uploads it was sending here are
    // deleted, and what this side was doing with it fails instead of waiting for ever.
    m_server.SetPeerLoginAction([this] {
        m_server.DropUnfinishedUploads();
        m_client.PeerSessionRestarted();
    });
}

void RemoteFileService::LinkDown() {
    m_client.LinkDown();
    m_server.DropUnfinishedUploads();
    m_server.Reset();
    m_state.peerMode.store(static_cast<int>(PeerMode::Windows));
}

} // namespace pontix
