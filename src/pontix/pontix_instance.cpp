#include "pontix/pontix_instance.h"

#include "app/frame_messages.h"
#include "app/language_id.h"
#include "app/trace_settings.h"
#include "modules/builtin/builtin_module_image.h"
#include "platform/dynamic_library.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/tick_count.h"
#include "protocol/kernel_host.h"

#include <cstdio>
#include <filesystem>

namespace pontix {

namespace {

// Window message: re-read "NetworkInstallationPath".
constexpr std::uint32_t kNetworkProgramChanged = 4036;

// Samba's client library, loaded at run time: without it the program runs on with no network.
std::unique_ptr<platform::SmbClient> OpenNetwork(Trace& trace) {
    std::unique_ptr<platform::SmbClient> smb = platform::SmbClient::Open({});
    if (!smb)
        PX_TRACE(trace, TraceChannel::General, "PX::the network library is not available: %s\r\n",
                 platform::DynamicLibrary::LoadError().c_str());
    return smb;
}

bool IsRemovableOrCd(const platform::PathTranslator& paths, const platform::DriveTable& drives,
                     const std::string& native) {
    const auto windows = paths.ToWindows(native);
    if (!windows || windows->empty())
        return false;
    const auto type = drives.TypeOf((*windows)[0]);
    return type == platform::DriveType::Removable || type == platform::DriveType::CdRom;
}

CPontixApp::Folders AppFolders(const InstanceFolders& folders,
                               const platform::PathTranslator& paths,
                               const platform::DriveTable& drives) {
    CPontixApp::Folders app;
    app.temporaryPath = folders.runtimeFolder;
    app.programPath = folders.programPath;
    app.onRemovableMedia = [&paths, &drives](const std::string& native) {
        return IsRemovableOrCd(paths, drives, native);
    };
    app.startProgram = [](const std::vector<std::string>& argv) {
        auto process = platform::Process::Start(argv);
        if (process)
            process->Detach();
        return process.has_value();
    };
    return app;
}

} // namespace

// The kernels' notices for the main frame go to its mailbox, the other PC's special folders
// are kept for the client programs, and in pipeline mode downloaded data goes to the client
// program's pipe.
class PontixInstance::KernelHostImpl : public KernelHost {
public:
    KernelHostImpl(MainThreadMailbox& mailbox, RemoteFolderStore& folders,
                   SystemInfoComposer& systemInfo, ExtraXmlRouter& extraXml)
        : m_mailbox(mailbox), m_folders(folders), m_systemInfo(systemInfo), m_extraXml(extraXml) {}
    void PostFrameMessage(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam) override {
        m_mailbox.PostFrameMessage(id, wParam, lParam);
    }
    void RemoteSpecialFolder(std::uint32_t id, const std::u16string& path) override {
        m_folders.Set(id, path);
    }
    std::u16string SystemInfoPath() override { return m_systemInfo.ComposeForPeer(); }
    // The module host, once it exists.
    void SetModules(ModuleService* modules) { m_modules.store(modules); }
    bool ModuleData(const std::string& name, const std::string& xml) override {
        ModuleService* modules = m_modules.load();
        return modules != nullptr && modules->ModuleData(name, xml);
    }
    void ModuleNotice(std::uint16_t whoId, const std::string& xml) override {
        if (ModuleService* modules = m_modules.load())
            modules->ModuleNotice(whoId, xml);
    }
    void ModuleFetchFile(std::uint16_t whoId, const std::u16string& path) override {
        if (ModuleService* modules = m_modules.load())
            modules->ModuleFetchFile(whoId, path);
    }
    void ModuleFetchDone(std::uint16_t whoId, bool ok) override {
        if (ModuleService* modules = m_modules.load())
            modules->ModuleFetchDone(whoId, ok);
    }
    void ExtraXml(const std::string& xml) override { m_extraXml.Route(xml); }
    // The pipe service, once it exists.
    void SetPipeService(PipeService* service) { m_service.store(service); }
    bool PipelineActive() override {
        PipeService* service = m_service.load();
        return service != nullptr && service->State().m_bPipelineSend.load();
    }
    bool PipelineData(const std::uint8_t* data, std::size_t length) override {
        PipeService* service = m_service.load();
        return service != nullptr && service->Notifier().SendPipelineData(data, length);
    }
    bool PipelineOpen() override { return PipelineActive(); }
    void EndPipeline(bool) override {
        if (PipeService* service = m_service.load())
            service->State().m_bPipelineSend.store(false);
    }

private:
    MainThreadMailbox& m_mailbox;
    RemoteFolderStore& m_folders;
    SystemInfoComposer& m_systemInfo;
    ExtraXmlRouter& m_extraXml;
    std::atomic<PipeService*> m_service{nullptr};
    std::atomic<ModuleService*> m_modules{nullptr};
};

// The module host as the command service asks for it.
class PontixInstance::PipeModuleHost : public ServiceModuleHost {
public:
    explicit PipeModuleHost(ModuleService& modules) : m_modules(modules) {}
    bool InvokeModule(const std::string& name, const std::string& startMethod) override {
        return m_modules.InvokeDllModule(name, startMethod);
    }
    void RescanModules() override { m_modules.RescanModules(); }

private:
    ModuleService& m_modules;
};

PontixInstance::PontixInstance(InstanceFolders folders, std::vector<std::string> arguments,
                               bool readOnly)
    : m_folders(std::move(folders)), m_arguments(std::move(arguments)),
      m_registry(m_folders.configFolder), m_options([this] {
          ReadTraceSettings(m_registry, m_trace);
          return ParseCommandLine(m_arguments, m_trace);
      }()),
      m_drives(m_folders.configFolder), m_paths(m_drives), m_access(m_drives),
      m_bridges(m_trace, m_drives, m_access, m_shared,
                m_options.driveLetter != 0 ? std::optional<char>(m_options.driveLetter)
                                           : std::nullopt),
      m_provider(
          m_trace, m_access, m_shared, m_registry,
          std::filesystem::path(m_folders.programPath).parent_path().string(),
          [this] {
              int found = 0, removed = 0;
              m_bridges.ScanDrives(found, removed);
              const std::string first = m_bridges.FirstBridgeLetter();
              if (!first.empty())
                  m_bridgeSeen.store(true);
              return std::vector<char>(first.begin(), first.end());
          },
          [this] { return m_bridges.DriveMask(); }),
      m_files(m_drives), m_smb(OpenNetwork(m_trace)), m_driveStore(m_files),
      m_store(m_driveStore, m_smb.get()),
      // The system information file lives in this user's runtime folder, not at a fixed
      // name in the shared /tmp; the other PC fetches it through the drive that reaches it
      // (the root of C: when none does). Linux is the newest system generation it knows.
      m_systemInfo(m_trace, m_files, m_desktop, 8, m_folders.runtimeFolder), m_extraXml(m_trace),
      m_kernelHost(
          std::make_unique<KernelHostImpl>(m_mailbox, m_remoteFolders, m_systemInfo, m_extraXml)),
      m_userSettings(m_registry,
                     [this](const std::string& windowsPath) {
                         return m_files.GetAttributes(platform::WindowsPath(windowsPath)) !=
                                platform::kInvalidFileAttributes;
                     }),
      m_serverSettings([this, readOnly] {
          m_userSettings.Load();
          if (readOnly)
              m_userSettings.WriteReadOnlyFlag(true);
          ServerKernelSettings settings;
          settings.m_readOnly = m_userSettings.ReadOnly();
          return settings;
      }()),
      m_fileService(m_trace, m_files, m_store, *m_kernelHost, m_serverSettings),
      m_linkHooks(m_fileService, m_remoteFolders),
      m_app(m_trace, m_mailbox, m_provider, m_locks, AppFolders(m_folders, m_paths, m_drives),
            &m_linkHooks),
      // The file service is built on the link's queues, so it exists only once the
      // application object (and with it the link) does.
      m_moduleLink(
          (m_fileService.Attach(m_app.Link()), *m_fileService.Service()),
          m_app.Link().State().holdTime,
          ModuleAppHooks{[] { return false; },
                         [this](std::uint32_t id) { m_mailbox.PostFrameMessage(id, 0, 0); },
                         {}}),
      // Modules fetched from the other PC are kept below the configuration folder; its
      // network-mode program is fetched into this user's runtime folder (not fetched when no
      // drive reaches it), and once it is installed the main frame re-reads
      // "NetworkInstallationPath" (message 4036).
      m_modules(
          m_trace, m_registry, m_files, m_moduleLink,
          ModuleServiceOptions{
              m_paths.ToWindows(m_folders.configFolder + "/modules").value_or("C:\\PontixModules"),
              0, m_paths.ToWindows(m_folders.runtimeFolder).value_or(""),
              [this](const std::string&) {
                  m_mailbox.PostFrameMessage(kNetworkProgramChanged, 0, 0);
              }}),
      m_pipeModules(std::make_unique<PipeModuleHost>(m_modules)),
      // The command service for client programs on the service pipe, with the two hosts and
      // the copy driver that carry out its file operations; their questions go to the client
      // programs.
      m_serviceLink(m_trace, m_app.Link(), m_mailbox, m_fileService, m_remoteFolders, m_paths,
                    m_hostShared.m_abort),
      m_copyAdapter(m_clipboard),
      m_pipeService(
          m_trace, m_serviceLink, m_registry, m_remoteHostAdapter, m_copyAdapter,
          m_hostShared.m_hostCalls,
          PipeParams{m_options.pipeName, m_options.pipeBufferSize, m_options.pipeBufferSize},
          m_pipeModules.get()),
      m_interaction(m_trace, m_pipeService.State(), m_serviceLink, m_pipeService.Notifier()),
      m_texts(
          m_profile, std::filesystem::path(m_folders.programPath).parent_path().string(),
          [] { return UserLanguageId(platform::GetEnv); }, m_trace),
      m_networkTexts(m_texts, m_hostShared, m_trace),
      m_network(m_smb.get(), m_interaction, m_networkTexts, m_trace),
      m_localHost(HostServices{m_hostShared, m_interaction, m_texts, m_files, m_trace}, m_registry,
                  m_network),
      m_remoteHost(HostServices{m_hostShared, m_interaction, m_texts, m_files, m_trace},
                   RemoteLink()),
      m_copier(CopyDriverParts{m_clipboard, m_hostShared, m_interaction, m_texts, m_files, m_trace},
               m_localHost),
      // Requests the other PC's client programs send here over the U-Channel.
      m_requestHost(m_files, m_systemInfo, m_registry, m_trace),
      m_logonChecks(m_trace, [](std::uint32_t ms) { platform::SleepMs(ms); }),
      m_forwarding(m_trace, m_pipeService.State(), m_serviceLink, m_pipeService.Channel(),
                   m_pipeService.Notifier(), m_registry, m_requestHost, m_logonChecks) {
    // A line the table skips would otherwise leave a drive missing without a word.
    for (const std::string& warning : m_drives.Warnings()) {
        PX_TRACE(m_trace, TraceChannel::General, "PX: drives.ini %s", warning.c_str());
        std::fprintf(stderr, "pontix: %s/drives.ini %s (the line is skipped)\n",
                     m_folders.configFolder.c_str(), warning.c_str());
    }
    m_modules.ExtractBuiltInModule(m_folders.runtimeFolder, BuiltInModuleImage());
    m_kernelHost->SetModules(&m_modules);
    m_linkHooks.SetModules(&m_modules);
    m_extraXml.SetModuleLists([this](const std::string& xml) { m_modules.ExtraXml(xml); });
    m_serviceLink.SetQueueClearer([this] { m_app.ClearTxRxQueue(); });
    m_linkHooks.SetPipeService(&m_pipeService);
    m_kernelHost->SetPipeService(&m_pipeService);
    m_texts.InitLang();
    m_copier.SetRemoteHost(&m_remoteHost);
    m_remoteHostAdapter.SetHost(&m_remoteHost);
    m_copyAdapter.SetDriver(&m_copier);
    m_copyAdapter.SetNetwork(&m_network);
    m_extraXml.SetForwarding(&m_forwarding);
    m_linkHooks.SetForwarding(&m_forwarding);
}

PontixInstance::~PontixInstance() {
    Stop();
}

RemoteHostLink PontixInstance::RemoteLink() {
    return RemoteHostLink{m_fileService.Service()->Client(), m_app.Link().State(), m_transferIds};
}

ui::FrontEndParts PontixInstance::FrontEnd() {
    return ui::FrontEndParts{
        m_trace,
        m_mailbox,
        m_app.Link().State(),
        m_modules,
        m_userSettings,
        m_texts,
        m_registry,
        m_files,
        m_hostShared,
        m_windowClipboard,
        RemoteLink(),
        [this](std::chrono::milliseconds wait) { return m_app.PumpMessages(wait); },
        [this] { m_app.DoLogout(); },
        [this](bool readOnly) { SetReadOnly(readOnly); },
        [this](LinkHooks* window) { m_linkHooks.SetWindow(window); },
        [this] { return m_remoteFolders.All(); },
        m_smb.get(),
    };
}

void PontixInstance::SetReadOnly(bool readOnly) {
    m_userSettings.WriteReadOnlyFlag(readOnly);
    m_fileService.Service()->Server().SetReadOnly(readOnly);
}

bool PontixInstance::Start() {
    if (!m_app.InitInstance(m_arguments))
        return false;
    if (!m_pipeService.Start())
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX::InitInstance(): the pipe service did not start");
    return true;
}

void PontixInstance::RequestClose() {
    m_serviceLink.SetHostsAbort(true);
    m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
}

int PontixInstance::Stop() {
    if (m_stopped)
        return m_app.ExitInstance();
    m_stopped = true;
    m_pipeService.Stop();
    m_kernelHost->SetModules(nullptr);
    m_linkHooks.SetModules(nullptr);
    m_modules.Shutdown();
    m_extraXml.SetForwarding(nullptr);
    m_linkHooks.SetForwarding(nullptr);
    m_linkHooks.SetPipeService(nullptr);
    m_kernelHost->SetPipeService(nullptr);
    m_remoteHostAdapter.SetHost(nullptr);
    m_copyAdapter.SetDriver(nullptr);
    m_copyAdapter.SetNetwork(nullptr);
    return m_app.ExitInstance();
}

} // namespace pontix
