#pragma once

#include "app/mailbox.h"
#include "app/trace.h"
#include "link/bridge_provider.h"
#include "link/link_hooks.h"
#include "link/link_transport.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pontix {

// Why the program ended; the process exit code.
enum class ExitCode : int {
    Normal = 0,
    StartFailed = 1,
    NoBridge = 2,
    AnotherInstance = 3,
};

// Single-instance locks by name. The program's own form takes named mutexes from the
// platform layer; tests may give their own.
class InstanceLocks {
public:
    class Lock {
    public:
        virtual ~Lock() = default;
    };
    virtual ~InstanceLocks() = default;
    // The lock of that name, or null with `existed` set when another holder has it.
    virtual std::unique_ptr<Lock> Create(const std::string& name, bool& existed) = 0;
};

// The application object of one instance: start-up, the link it runs and shutdown. The
// subsystems above the link (kernels, pipe service, modules, windows) plug in through
// `services`; a part that is not given is simply not there.
class CPontixApp : public LinkHooks {
public:
    struct Folders {
        std::string temporaryPath; // the system's temporary path for this user
        std::string programPath;   // the running program file
        // Whether a native path lies on removable or CD media (relocation); none: never.
        std::function<bool(const std::string&)> onRemovableMedia;
        // Starts a program with an argument vector; none: relocation cannot start the copy.
        std::function<bool(const std::vector<std::string>&)> startProgram;
    };

    CPontixApp(Trace& trace, MainThreadMailbox& mailbox, BridgeProvider& provider,
               InstanceLocks& locks, Folders folders, LinkHooks* services = nullptr);
    ~CPontixApp() override;
    CPontixApp(const CPontixApp&) = delete;
    CPontixApp& operator=(const CPontixApp&) = delete;

    // `arguments[0]` is the program path. True to run the message loop, false to end.
    bool InitInstance(const std::vector<std::string>& arguments);
    // Handles main-thread messages until the program is told to close.
    void RunMessageLoop();
    // Handles the messages waiting now (or arriving within `wait`); false once closed.
    bool PumpMessages(std::chrono::milliseconds wait);
    // Releases everything in shutdown order; returns the exit code. A link thread that
    // overstays its bound is given up: LinkThreadsGivenUp() then tells, and this object
    // waits for that thread's end when it is destroyed.
    int ExitInstance();
    bool LinkThreadsGivenUp() const { return m_link.ThreadsGivenUp(); }

    void ClearTxRxQueue();
    void DoLogout();

    // LinkHooks: the link's calls into the program; the rest are passed to `services`.
    void CleanFunction() override;
    bool QueueLogin(const std::string& lineName) override;
    bool QueueLogout(const std::string& lineName) override;
    void OnLoggedIn() override;
    void EmptyKernels() override;
    void CompletePendingRemote(int code) override;
    bool ProgressDialogOpen() override;
    void OnRemoteOffline() override;
    bool ModuleCommandRunning() override;
    bool SendModules(const std::string& xml) override;
    void OnNetworkModeNotice() override;
    void NoticeBadConnection() override;
    void OnEngineInService() override;
    void SendDriveList() override;
    std::optional<std::size_t> FillTxQueue(std::size_t limit) override;
    void WindowMessage(const FrameMessage& message) override;

    LinkTransport& Link() { return m_link; }
    char DriveLetter() const { return m_driveLetter; }
    const std::string& InstanceMutexName() const { return m_strInstanceMutexName; }
    const std::string& TempFolder() const { return m_strTempFolder; }
    const std::string& RelocationFolder() const { return m_strRelocationFolder; }
    const std::string& HelpPath() const { return m_strHelpPath; }
    const std::array<std::uint16_t, 4>& FileVersion() const { return m_fileVersion; }
    bool FirstInstance() const { return m_fFirstInstance; }
    bool TransferIndicatorBusy() const { return m_transferIndicator.load(); }
    bool CloseRequested() const { return m_closeRequested.load(); }

    static constexpr const char* kInstanceMutexBase = "Global\\PontixSKL";
    static constexpr const char* kApplicationTitle = "Arvelle";

private:
    std::intptr_t HandleMessage(const FrameMessage& message);
    void SetUpFolders();
    // Copies the program off removable media and starts the copy; true when it did.
    bool RelocateFromRemovableMedia(const std::vector<std::string>& arguments);
    void DeleteOldTemporaryFiles();
    void SetExitCode(ExitCode code);

    Trace& m_trace;
    MainThreadMailbox& m_mailbox;
    InstanceLocks& m_locks;
    Folders m_folders;
    LinkHooks m_absentServices;
    LinkHooks& m_services;
    LinkTransport m_link;

    std::string m_strInstanceMutexName = kInstanceMutexBase;
    std::unique_ptr<InstanceLocks::Lock> m_hAppMutex;
    std::unique_ptr<InstanceLocks::Lock> m_hMutex;
    std::string m_strLineName = "TXLIN1";
    std::string m_strOtherLineName = "TXLIN2";
    bool m_fFirstInstance = true;
    bool m_fAnotherInstance = false;
    std::uint32_t m_pipeBufferSize = 0xA00000;
    char m_driveLetter = 0;
    int m_osClass = 7;
    bool m_legacyMode = false;
    std::string m_strTempFolder;
    std::string m_strRelocationFolder;
    std::string m_strHelpPath;
    std::array<std::uint16_t, 4> m_fileVersion{};
    std::array<std::uint16_t, 4> m_productVersion{};

    std::atomic<bool> m_closeRequested{false};
    std::atomic<bool> m_transferIndicator{false};
    std::atomic<int> m_exitCode{static_cast<int>(ExitCode::Normal)};
    bool m_exited = false;
};

} // namespace pontix
