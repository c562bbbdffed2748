// Feeds arbitrary messages and batches to the server and client kernels of one remote file
// service, through the link's receive dispatcher as the link would. The first byte picks
// the peer mode and the read-only setting; the rest is one message. Drive C: is a scratch
// folder, and the home, trash and user folders lie inside it, so requests that change
// files change nothing else; the answers are thrown away.

#include "app/trace.h"
#include "link/link_queues.h"
#include "link/link_state.h"
#include "link/rx_dispatcher.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/remote_file_service.h"
#include "protocol/transfer_file_store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace pontix {
namespace {

class FuzzInstance {
public:
    FuzzInstance()
        : m_root(MakeRoot()), m_queues(1), m_drives(m_root.string()), m_files(m_drives),
          m_store(m_files), m_service(m_trace, m_queues, m_state, m_files, m_store, m_host,
                                      {false, 7}, {1, std::chrono::milliseconds(0)}),
          m_rx(m_queues, m_trace, std::chrono::milliseconds(0)) {
        m_service.Attach(m_rx);
    }
    ~FuzzInstance() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    FuzzInstance(const FuzzInstance&) = delete;
    FuzzInstance& operator=(const FuzzInstance&) = delete;

    void Run(const std::uint8_t* data, std::size_t size) {
        static const PeerMode kModes[] = {PeerMode::Windows, PeerMode::BigEndianPosix,
                                          PeerMode::LittleEndianPosix, PeerMode::Windows};
        m_state.peerMode.store(static_cast<int>(kModes[data[0] & 3]));
        m_service.Server().SetReadOnly((data[0] & 4) != 0);
        m_rx.DispatchPayload(data + 1, size - 1);
        // Let the transmit kernel send what was asked for, then throw the answers away.
        for (int round = 0; round < 8; ++round) {
            const auto left = m_service.Transmit().GenerateTxBuffer(LinkQueues::kFastQueueLimit);
            m_queues.m_lstTxData.TakeFront(SIZE_MAX);
            if (!left)
                break;
        }
        if ((data[0] & 8) != 0)
            m_service.LinkDown();
        m_queues.m_lstTxData.TakeFront(SIZE_MAX);
    }

private:
    static std::filesystem::path MakeRoot() {
        std::random_device random;
        const auto root = std::filesystem::temp_directory_path() /
                          ("pontix-kernel-fuzz-" + std::to_string(random()));
        std::filesystem::create_directories(root / "c");
        std::ofstream(root / "drives.ini") << "C = " << (root / "c").string() << "\n";
        const std::string home = (root / "c" / "home").string();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        return root;
    }

    std::filesystem::path m_root;
    Trace m_trace;
    KernelHost m_host;
    LinkState m_state;
    LinkQueues m_queues;
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    PlatformTransferFileStore m_store;
    RemoteFileService m_service;
    RxDispatcher m_rx;
};

} // namespace
} // namespace pontix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static pontix::FuzzInstance instance;
    if (size < 2)
        return 0;
    instance.Run(data, size);
    return 0;
}
