// pontix: drives one end of the bridge cable and keeps the message link with the other PC.
#include "app/command_line.h"
#include "app/frame_messages.h"
#include "app/language_id.h"
#include "app/language_texts.h"
#include "app/mailbox.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
#include "app/trace_settings.h"
#include "app/user_settings.h"
#include "device/bridge_drive_list.h"
#include "device/drive_table_bridge_access.h"
#include "device/engine_shared.h"
#include "hosts/clipboard_state.h"
#include "hosts/copy_tree.h"
#include "hosts/host_shared_state.h"
#include "hosts/local_host.h"
#include "hosts/network_access.h"
#include "hosts/network_file_store.h"
#include "hosts/remote_host.h"
#include "modules/builtin/builtin_module_image.h"
#include "modules/module_service.h"
#include "modules/service_module_link.h"
#include "pipe/host_remote_adapter.h"
#include "pipe/pipe_service.h"
#include "pipe/pipe_user_interaction.h"
#include "platform/drive_table.h"
#include "platform/dynamic_library.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/path_translation.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "platform/smb_client.h"
#include "platform/tick_count.h"
#include "pontix/app_service_link.h"
#include "pontix/extra_xml_router.h"
#include "pontix/named_mutex_locks.h"
#include "pontix/pontix_app.h"
#include "pontix/remote_folder_store.h"
#include "pontix/service_link_hooks.h"
#include "pontix/system_remote_request_host.h"
#include "pontix/zev_bridge_provider.h"
#include "protocol/kernel_host.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"
#include "sysinfo/desktop_appearance.h"
#include "sysinfo/system_info.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Window message: re-read "NetworkInstallationPath".
constexpr std::uint32_t kNetworkProgramChanged = 4036;

// How long a close that a termination signal asked for may take before the program ends
// regardless, and the exit code it then ends with (128 + SIGTERM, as a shell reports it).
constexpr std::chrono::seconds kTerminationGrace{5};
constexpr int kExitTerminated = 143;
// An option this program does not know.
constexpr int kExitUsage = 2;

const char* const kHelp =
    "usage: pontix [--headless | --show] [--read-only] [Driver <letter>] [-GS:...]\n"
    "\n"
    "Drives one end of the bridge cable and keeps the message link with the Pontix on the\n"
    "other PC. The bridge drive comes from the drive table (drives.ini in the configuration\n"
    "folder, $PONTIX_HOME); \"Driver E\" serves the bridge on E: only.\n"
    "\n"
    "  --headless   run without windows (the only front end of this build)\n"
    "  --show       show the main window at once (no windows in this build: as --headless)\n"
    "  --read-only  this PC's files are read-only for the other PC during this run: it may\n"
    "               list and copy them but not write, delete, rename or make folders\n"
    "               (every run starts writable otherwise)\n"
    "  --help       this text\n"
    "\n"
    "SIGTERM and SIGINT end the program as closing its window does; when that takes more\n"
    "than 5 seconds (or at a second signal) it ends at once with exit code 143.\n"
    "Exit codes: 0 ended normally (or restarted from a copy off removable media),\n"
    "            1 start-up failed, 2 no bridge (none found, or it was removed) or an\n"
    "            unknown option,\n"
    "            3 another pontix already serves this bridge letter.\n";

// A person who starts pontix by hand reads why it ended on its error output; the trace
// says more when it is switched on.
void TellWhyItEnded(int code, bool bridgeSeen, const std::string& configFolder, char letter) {
    using pontix::ExitCode;
    if (code == static_cast<int>(ExitCode::NoBridge) && bridgeSeen) {
        std::fputs("pontix: the bridge was removed\n", stderr);
    } else if (code == static_cast<int>(ExitCode::NoBridge)) {
        const std::string where =
            letter != 0 ? std::string("drive ") + letter + ": of " : std::string("the drives of ");
        std::fprintf(stderr,
                     "pontix: no bridge found. It looked at %s%s/drives.ini (a bridge is a "
                     "\"sim:\" or \"dev:\" entry) and for a removable SCSI disk of 128 KB "
                     "to 16 MB under /sys/block.\n",
                     where.c_str(), configFolder.c_str());
    } else if (code == static_cast<int>(ExitCode::AnotherInstance)) {
        std::fprintf(stderr,
                     "pontix: another pontix already serves the bridge of this configuration "
                     "(%s)\n",
                     configFolder.c_str());
    }
}

bool IsRemovableOrCd(const pontix::platform::PathTranslator& paths,
                     const pontix::platform::DriveTable& drives, const std::string& native) {
    const auto windows = paths.ToWindows(native);
    if (!windows || windows->empty())
        return false;
    const auto type = drives.TypeOf((*windows)[0]);
    return type == pontix::platform::DriveType::Removable ||
           type == pontix::platform::DriveType::CdRom;
}

// The kernels' notices for the main frame go to its mailbox, the other PC's special folders
// are kept for the client programs, and in pipeline mode downloaded data goes to the client
// program's pipe; the modules are not in this build.
class MailboxKernelHost : public pontix::KernelHost {
public:
    MailboxKernelHost(pontix::MainThreadMailbox& mailbox, pontix::RemoteFolderStore& folders,
                      pontix::SystemInfoComposer& systemInfo, pontix::ExtraXmlRouter& extraXml)
        : m_mailbox(mailbox), m_folders(folders), m_systemInfo(systemInfo), m_extraXml(extraXml) {}
    void PostFrameMessage(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam) override {
        m_mailbox.PostFrameMessage(id, wParam, lParam);
    }
    void RemoteSpecialFolder(std::uint32_t id, const std::u16string& path) override {
        m_folders.Set(id, path);
    }
    std::u16string SystemInfoPath() override { return m_systemInfo.ComposeForPeer(); }
    // The module host, once it exists.
    void SetModules(pontix::ModuleService* modules) { m_modules.store(modules); }
    bool ModuleData(const std::string& name, const std::string& xml) override {
        pontix::ModuleService* modules = m_modules.load();
        return modules != nullptr && modules->ModuleData(name, xml);
    }
    void ModuleNotice(std::uint16_t whoId, const std::string& xml) override {
        if (pontix::ModuleService* modules = m_modules.load())
            modules->ModuleNotice(whoId, xml);
    }
    void ModuleFetchFile(std::uint16_t whoId, const std::u16string& path) override {
        if (pontix::ModuleService* modules = m_modules.load())
            modules->ModuleFetchFile(whoId, path);
    }
    void ModuleFetchDone(std::uint16_t whoId, bool ok) override {
        if (pontix::ModuleService* modules = m_modules.load())
            modules->ModuleFetchDone(whoId, ok);
    }
    void ExtraXml(const std::string& xml) override { m_extraXml.Route(xml); }
    // The pipe service, once it exists.
    void SetPipeService(pontix::PipeService* service) { m_service.store(service); }
    bool PipelineActive() override {
        pontix::PipeService* service = m_service.load();
        return service != nullptr && service->State().m_bPipelineSend.load();
    }
    bool PipelineData(const std::uint8_t* data, std::size_t length) override {
        pontix::PipeService* service = m_service.load();
        return service != nullptr && service->Notifier().SendPipelineData(data, length);
    }
    bool PipelineOpen() override { return PipelineActive(); }
    void EndPipeline(bool) override {
        if (pontix::PipeService* service = m_service.load())
            service->State().m_bPipelineSend.store(false);
    }

private:
    pontix::MainThreadMailbox& m_mailbox;
    pontix::RemoteFolderStore& m_folders;
    pontix::SystemInfoComposer& m_systemInfo;
    pontix::ExtraXmlRouter& m_extraXml;
    std::atomic<pontix::PipeService*> m_service{nullptr};
    std::atomic<pontix::ModuleService*> m_modules{nullptr};
};

// The module host as the command service asks for it.
class PipeModuleHost : public pontix::ServiceModuleHost {
public:
    explicit PipeModuleHost(pontix::ModuleService& modules) : m_modules(modules) {}
    bool InvokeModule(const std::string& name, const std::string& startMethod) override {
        return m_modules.InvokeDllModule(name, startMethod);
    }
    void RescanModules() override { m_modules.RescanModules(); }

private:
    pontix::ModuleService& m_modules;
};

} // namespace

int main(int argc, char** argv) {
    using namespace pontix;
    std::vector<std::string> arguments;
    bool readOnlyRun = false;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (i > 0 && (word == "--help" || word == "-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (i > 0 && (word == "--headless" || word == "--show"))
            continue;
        if (i > 0 && word == "--read-only") {
            readOnlyRun = true;
            continue;
        }
        // The suite's own options ("-GS:...") may stand in any word; other dashes are typos.
        if (i > 0 && word.size() > 1 && word[0] == '-' && word.find("-GS:") == std::string::npos) {
            std::fprintf(stderr, "pontix: unknown option %s\n\n%s", word.c_str(), kHelp);
            return kExitUsage;
        }
        arguments.push_back(word);
    }

    // Before any thread exists, so that every thread leaves the signals to the waiter.
    platform::BlockTerminationSignals();

    Trace trace;
    const std::string configFolder = platform::ConfigFolder();
    PlatformRegistryAccess registry(configFolder);
    ReadTraceSettings(registry, trace);
    const CommandLineOptions options = ParseCommandLine(arguments, trace);

    platform::DriveTable drives(configFolder);
    // A line the table skips would otherwise leave a drive missing without a word.
    for (const std::string& warning : drives.Warnings()) {
        PX_TRACE(trace, TraceChannel::General, "PX: drives.ini %s", warning.c_str());
        std::fprintf(stderr, "pontix: %s/drives.ini %s (the line is skipped)\n",
                     configFolder.c_str(), warning.c_str());
    }
    platform::PathTranslator paths(drives);
    DriveTableBridgeAccess access(drives);
    EngineShared shared;
    std::optional<char> letter;
    if (options.driveLetter != 0)
        letter = options.driveLetter;
    BridgeDriveList bridges(trace, drives, access, shared, letter);
    std::atomic<bool> bridgeSeen{false};
    ZevBridgeProvider provider(
        trace, access, shared, registry, platform::ProgramFolder(),
        [&bridges, &bridgeSeen] {
            int found = 0, removed = 0;
            bridges.ScanDrives(found, removed);
            const std::string first = bridges.FirstBridgeLetter();
            if (!first.empty())
                bridgeSeen.store(true);
            return std::vector<char>(first.begin(), first.end());
        },
        [&bridges] { return bridges.DriveMask(); });

    NamedMutexLocks locks;
    MainThreadMailbox mailbox;
    CPontixApp::Folders folders;
    folders.temporaryPath = platform::RuntimeFolder().value_or(platform::TempFolder());
    folders.programPath = platform::ProgramPath();
    folders.onRemovableMedia = [&](const std::string& native) {
        return IsRemovableOrCd(paths, drives, native);
    };
    folders.startProgram = [](const std::vector<std::string>& argv) {
        auto process = platform::Process::Start(argv);
        if (process)
            process->Detach();
        return process.has_value();
    };
    platform::FileSystem files(drives);
    // The network neighbourhood of the local explorer; without Samba's client library there is
    // no network and the program runs on. This PC's transfers with the other PC reach the
    // shares' folders too (the other PC's requests never do).
    const std::unique_ptr<platform::SmbClient> smb = platform::SmbClient::Open({});
    if (!smb)
        PX_TRACE(trace, TraceChannel::General, "PX::the network library is not available: %s\r\n",
                 platform::DynamicLibrary::LoadError().c_str());
    PlatformTransferFileStore driveStore(files);
    NetworkTransferFileStore store(driveStore, smb.get());
    RemoteFolderStore remoteFolders;
    // Linux is the newest system generation the other PC knows of.
    SessionDesktopSettings desktop;
    // The system information file lives in this user's runtime folder, not at a fixed name
    // in the shared /tmp; the other PC fetches it through the drive that reaches it (the
    // root of C: when none does).
    SystemInfoComposer systemInfo(trace, files, desktop, 8, folders.temporaryPath);
    ExtraXmlRouter extraXml(trace);
    MailboxKernelHost host(mailbox, remoteFolders, systemInfo, extraXml);
    UserSettings userSettings(registry, [&files](const std::string& windowsPath) {
        return files.GetAttributes(platform::WindowsPath(windowsPath)) !=
               platform::kInvalidFileAttributes;
    });
    userSettings.Load();
    if (readOnlyRun)
        userSettings.WriteReadOnlyFlag(true);
    ServerKernelSettings serverSettings;
    serverSettings.m_readOnly = userSettings.ReadOnly();
    RemoteFileHooks fileService(trace, files, store, host, serverSettings);
    ServiceLinkHooks linkHooks(fileService, remoteFolders);
    CPontixApp app(trace, mailbox, provider, locks, folders, &linkHooks);
    fileService.Attach(app.Link());

    // Plug-in modules, with the built-in one written out beside the runtime files; modules
    // fetched from the other PC are kept below the configuration folder.
    ServiceModuleLink moduleLink(
        *fileService.Service(), app.Link().State().holdTime,
        ModuleAppHooks{[] { return false; },
                       [&mailbox](std::uint32_t id) { mailbox.PostFrameMessage(id, 0, 0); },
                       {}});
    const std::string moduleFolder =
        paths.ToWindows(platform::ConfigFolder() + "/modules").value_or("C:\\PontixModules");
    // The other PC's network-mode program is fetched into this user's runtime folder (not
    // fetched when no drive reaches it); once it is installed the main frame re-reads
    // "NetworkInstallationPath" (message 4036).
    ModuleService modules(
        trace, registry, files, moduleLink,
        ModuleServiceOptions{moduleFolder, 0, paths.ToWindows(folders.temporaryPath).value_or(""),
                             [&mailbox](const std::string&) {
                                 mailbox.PostFrameMessage(kNetworkProgramChanged, 0, 0);
                             }});
    modules.ExtractBuiltInModule(folders.temporaryPath, BuiltInModuleImage());
    PipeModuleHost pipeModules(modules);
    host.SetModules(&modules);
    linkHooks.SetModules(&modules);
    extraXml.SetModuleLists([&modules](const std::string& xml) { modules.ExtraXml(xml); });

    // The command service for client programs on the service pipe, with the two hosts and
    // the copy driver that carry out its file operations; their questions go to the client
    // programs.
    HostSharedState hostShared;
    ClipboardState clipboard;
    AppServiceLink serviceLink(trace, app.Link(), mailbox, fileService, remoteFolders, paths,
                               hostShared.m_abort);
    serviceLink.SetQueueClearer([&app] { app.ClearTxRxQueue(); });
    HostRemoteAdapter remoteHost;
    HostCopyAdapter copyDriver(clipboard);
    PipeService pipeService(
        trace, serviceLink, registry, remoteHost, copyDriver, hostShared.m_hostCalls,
        PipeParams{options.pipeName, options.pipeBufferSize, options.pipeBufferSize}, &pipeModules);
    linkHooks.SetPipeService(&pipeService);
    host.SetPipeService(&pipeService);
    PipeUserInteraction interaction(trace, pipeService.State(), serviceLink,
                                    pipeService.Notifier());
    PlatformProfileAccess profile;
    LanguageTexts texts(
        profile, std::filesystem::path(folders.programPath).parent_path().string(),
        [] { return UserLanguageId(platform::GetEnv); }, trace);
    texts.InitLang();
    const HostServices hostServices{hostShared, interaction, texts, files, trace};
    const HostTexts networkTexts(texts, hostShared, trace);
    NetworkAccess network(smb.get(), interaction, networkTexts, trace);
    CLocalHost localHost(hostServices, registry, network);
    TransferIdSource transferIds;
    CRemoteHost remote(hostServices, RemoteHostLink{fileService.Service()->Client(),
                                                    app.Link().State(), transferIds});
    CopyDriver copier(CopyDriverParts{clipboard, hostShared, interaction, texts, files, trace},
                      localHost);
    copier.SetRemoteHost(&remote);
    remoteHost.SetHost(&remote);
    copyDriver.SetDriver(&copier);

    // Requests the other PC's client programs send here over the U-Channel.
    SystemRemoteRequestHost requestHost(files, systemInfo, registry, trace);
    CredentialGate logonChecks(trace, [](std::uint32_t ms) { platform::SleepMs(ms); });
    CServerNodeNotify forwarding(trace, pipeService.State(), serviceLink, pipeService.Channel(),
                                 pipeService.Notifier(), registry, requestHost, logonChecks);
    extraXml.SetForwarding(&forwarding);
    linkHooks.SetForwarding(&forwarding);

    // A termination signal closes the program as closing its window does. Whatever holds
    // the close up (a client's request deep in a long walk, a thread past its bound), the
    // program ends a few seconds later, at once on a second signal: a file being received
    // only takes its target's name when complete, so ending then leaves nothing half done
    // under a real name.
    std::atomic<bool> stopWatching{false};
    std::thread signalWatch([&] {
        while (!stopWatching.load()) {
            if (platform::WaitForTerminationSignal(200) == 0)
                continue;
            serviceLink.SetHostsAbort(true);
            mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
            const auto deadline = std::chrono::steady_clock::now() + kTerminationGrace;
            while (!stopWatching.load() && std::chrono::steady_clock::now() < deadline)
                if (platform::WaitForTerminationSignal(200) != 0)
                    break;
            if (stopWatching.load())
                return;
            trace.Printf("PX::the close did not end within %lld s of the termination signal; "
                         "ending now\r\n",
                         static_cast<long long>(kTerminationGrace.count()));
            std::_Exit(kExitTerminated);
        }
    });

    if (app.InitInstance(arguments)) {
        if (!pipeService.Start())
            PX_TRACE(trace, TraceChannel::General,
                     "PX::InitInstance(): the pipe service did not start");
        app.RunMessageLoop();
    }
    pipeService.Stop();
    host.SetModules(nullptr);
    linkHooks.SetModules(nullptr);
    modules.Shutdown();
    extraXml.SetForwarding(nullptr);
    linkHooks.SetForwarding(nullptr);
    linkHooks.SetPipeService(nullptr);
    host.SetPipeService(nullptr);
    remoteHost.SetHost(nullptr);
    copyDriver.SetDriver(nullptr);
    const int code = app.ExitInstance();
    stopWatching.store(true);
    signalWatch.join();
    TellWhyItEnded(code, bridgeSeen.load(), configFolder, options.driveLetter);
    if (app.LinkThreadsGivenUp()) {
        // A link thread overstayed its bound and may still use the engine, the kernels and
        // everything above: the program ends here, without freeing any of it under it.
        platform::EndProcessNow(code);
    }
    return code;
}
