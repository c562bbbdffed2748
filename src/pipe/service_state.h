#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace pontix {

// What the command service keeps between requests and shares with the notices and the
// jobs: flags written whole from any thread, and three lists, each with its own lock.
class ServiceState {
public:
    // Set by NP_Cmd_Block_Client_Request: only the few requests that pass the block are served.
    std::atomic<bool> m_clientRequestBlocked{false};
    // The window a client program registered (its handle as it sent it).
    std::atomic<std::uint64_t> m_hRegisteredNotifyHWND{0};
    // A copy that the other PC was told of runs (an upload, or a synchronous download).
    std::atomic<bool> m_copyBusy{false};
    // A move to the other PC's trash is awaited.
    std::atomic<bool> m_trashWait{false};
    // The last copy request asked for no progress window.
    std::atomic<bool> m_noProgress{false};
    // Received file data goes to the client program's pipe instead of the disk.
    std::atomic<bool> m_bPipelineSend{false};
    // The other PC reports a file operation in progress, and whether such reports count.
    std::atomic<bool> m_remoteOperation{false};
    std::atomic<bool> m_remoteOperationReports{true};
    // Pontix started the network-mode program itself.
    std::atomic<bool> m_networkModeProgramStarted{false};

    // Appends the name to the registered pipes unless it is empty or a name equal to it
    // without regard to case is there. True when it was added.
    bool AddCustomerListenNamePipeName(const std::string& name);
    std::vector<std::string> RegisteredPipes() const;
    // Drops a registered pipe (compared without regard to case): its client program is gone.
    void ForgetCustomerPipe(const std::string& name);

    // The notice pipe of the latest copy or job request; empty when it named none.
    void SetNoticePipe(const std::string& name);
    std::string NoticePipe() const;

    // The hex paths that stand for the other PC's drive list (its desktop, its documents
    // and, for peers of other platforms, its drives).
    void SetDriveListPaths(std::vector<std::string> hexPaths);
    bool CheckIfUserTouchDriveListItem(const std::string& hexPath) const;

    // Transfer summaries, newest first, at most kTransferSpeedLimit of them.
    static constexpr std::size_t kTransferSpeedLimit = 100;
    void AddTransferSummary(const std::string& summary);
    std::vector<std::string> TransferSummaries() const;

private:
    mutable std::mutex m_pipesLock;
    std::vector<std::string> m_registeredPipes;
    mutable std::mutex m_noticePipeLock;
    std::string m_noticePipe;
    mutable std::mutex m_driveListLock;
    std::vector<std::string> m_driveListPaths;
    mutable std::mutex m_speedLock;
    std::deque<std::string> m_transferSpeeds;
};

} // namespace pontix
