#pragma once

#include "hosts/base_host.h"
#include "hosts/clipboard_state.h"
#include "hosts/copy_tree.h"
#include "hosts/network_access.h"
#include "pipe/service_hosts.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

// The command service's remote operations on the host object of the other PC. Until the
// host is set every operation fails with a clear reason.
class HostRemoteAdapter : public ServiceRemoteHost {
public:
    static constexpr const char* kNoHost = "The files of the other PC cannot be reached.";

    void SetHost(CBaseHost* remote) { m_remote.store(remote); }

    std::vector<ServiceDriveItem> GetDriveList() override;
    std::optional<std::vector<ServiceFileItem>>
    GetFileList(const std::string& path, const std::u16string& widePath) override;
    std::string DeleteOneFile(const std::string& path, const std::u16string& widePath) override;
    std::string DeleteChildTree(const std::string& path, const std::u16string& widePath) override;
    std::string RenameW(const std::u16string& oldPath, const std::u16string& newPath) override;
    std::string MakeDirectory(const std::string& path, const std::u16string& widePath) override;

private:
    std::atomic<CBaseHost*> m_remote{nullptr};
};

// The jobs' copies as pastes for the explorer's copy driver: the order fills the clipboard
// state, the driver carries it out.
class HostCopyAdapter : public ServiceCopyDriver {
public:
    HostCopyAdapter(ClipboardState& clipboard) : m_clipboard(clipboard) {}
    void SetDriver(CopyDriver* driver) { m_driver.store(driver); }
    // This PC's network shares; without it a share's item keeps what the client said of it.
    void SetNetwork(NetworkAccess* network) { m_network.store(network); }

    bool HasExplorer(const std::string& hostTag) override;
    CopyOutcome CopyTree(const CopyOrder& order) override;

private:
    ClipboardState& m_clipboard;
    std::atomic<CopyDriver*> m_driver{nullptr};
    std::atomic<NetworkAccess*> m_network{nullptr};
    // One paste at a time: the clipboard state is single.
    std::mutex m_copyLock;
};

} // namespace pontix
