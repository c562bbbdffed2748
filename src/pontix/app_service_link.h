#pragma once

#include "app/mailbox.h"
#include "app/trace.h"
#include "link/link_transport.h"
#include "pipe/service_link.h"
#include "platform/path_translation.h"
#include "platform/process.h"
#include "pontix/remote_folder_store.h"
#include "protocol/remote_file_hooks.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

// The command service's view of this program: the link's flags, the client kernel for the
// U-Channel and the remote listing, the main mailbox for closing, and the starting of
// programs (without a shell, Windows paths translated through the drive table).
class AppServiceLink : public ServiceLink {
public:
    AppServiceLink(Trace& trace, LinkTransport& link, MainThreadMailbox& mailbox,
                   RemoteFileHooks& files, RemoteFolderStore& folders,
                   const platform::PathTranslator& paths, std::atomic<bool>& hostsAbort);

    bool DeviceOn() override;
    bool RemoteAppOn() override;
    bool LinkConnected() override;
    int PeerMode() override;
    bool RemoteNetworkMode() override;
    std::uint64_t FramesRead() override;
    bool RemoteHighSpeed() override;
    bool LocalHighSpeed() override;
    void SetTrafficBlock(bool on) override;
    void ClearTxRxQueue() override;
    bool IssueExtraXml(const std::string& xml, bool wake) override;
    std::optional<std::uint64_t> LastListingFreeSpace() override;
    std::map<std::uint32_t, std::u16string> RemoteSpecialFolders() override;
    void PostClose() override;
    void PostShowWindow(bool show) override;
    void ClearLoginFlag() override;
    void SetHostsAbort(bool on) override { m_hostsAbort.store(on); }
    bool HostsAbort() override { return m_hostsAbort.load(); }
    void ClearHostsStatusText() override {}
    bool StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& workingFolder) override;
    bool OpenOrStart(const std::string& path, const std::vector<std::string>& arguments,
                     const std::string& workingFolder) override;
    bool FileExists(const std::string& path) override;
    bool ProgramRunning(const std::string& fileName) override;

    // Empties the link and the kernels as the application's ClearTxRxQueue does; set by
    // the program once the application object exists.
    void SetQueueClearer(std::function<void()> clear) { m_clearQueues = std::move(clear); }

private:
    // A Windows path through the drive table; any other path as it stands.
    std::string Native(const std::string& path) const;

    Trace& m_trace;
    LinkTransport& m_link;
    MainThreadMailbox& m_mailbox;
    RemoteFileHooks& m_files;
    RemoteFolderStore& m_folders;
    const platform::PathTranslator& m_paths;
    std::atomic<bool>& m_hostsAbort;
    std::function<void()> m_clearQueues;

    std::mutex m_processLock;
    std::map<std::string, platform::Process> m_started; // by upper-cased file name
};

} // namespace pontix
