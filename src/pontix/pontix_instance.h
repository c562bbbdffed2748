#pragma once

// One running Pontix: the application object with its link, the file service, the plug-in
// modules, the pipe service for client programs with the two hosts its copies use, and the
// forwarding of the other PC's requests. The program makes one; the explorer's widget tests
// make one in their own process with folders of their own.

#include "app/command_line.h"
#include "app/language_texts.h"
#include "app/mailbox.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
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
#include "hosts/remote_host_ids.h"
#include "modules/module_service.h"
#include "modules/service_module_link.h"
#include "pipe/credential_gate.h"
#include "pipe/host_remote_adapter.h"
#include "pipe/pipe_service.h"
#include "pipe/pipe_user_interaction.h"
#include "pipe/server_node_notify.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "platform/path_translation.h"
#include "platform/smb_client.h"
#include "pontix/app_service_link.h"
#include "pontix/extra_xml_router.h"
#include "pontix/named_mutex_locks.h"
#include "pontix/pontix_app.h"
#include "pontix/remote_folder_store.h"
#include "pontix/service_link_hooks.h"
#include "pontix/system_remote_request_host.h"
#include "pontix/zev_bridge_provider.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"
#include "sysinfo/desktop_appearance.h"
#include "sysinfo/system_info.h"
#include "ui/front_end.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace pontix {

struct InstanceFolders {
    std::string configFolder;  // settings, drives.ini, registry files, fetched modules
    std::string runtimeFolder; // pipes, locks, system information file, the built-in module
    std::string programPath;   // the running program file (language file beside it)
};

class PontixInstance {
public:
    // `arguments[0]` is the program path, the rest the words of the command line that are
    // not this program's own options. `readOnly`: this run's files are read-only for the
    // other PC.
    PontixInstance(InstanceFolders folders, std::vector<std::string> arguments, bool readOnly);
    ~PontixInstance();
    PontixInstance(const PontixInstance&) = delete;
    PontixInstance& operator=(const PontixInstance&) = delete;

    // On the thread that becomes the main thread: starts the link and the pipe service.
    // False when the program is to end at once (see Stop for the code).
    bool Start();
    // The headless front end: handles the main thread's messages until a close.
    void RunHeadless() { m_app.RunMessageLoop(); }
    // What a termination signal does: hosts stop their transfers and the program closes.
    void RequestClose();
    // Shuts everything down in order; the exit code.
    int Stop();

    bool BridgeSeen() const { return m_bridgeSeen.load(); }
    bool LinkThreadsGivenUp() const { return m_app.LinkThreadsGivenUp(); }
    const CommandLineOptions& Options() const { return m_options; }
    const std::string& ConfigFolder() const { return m_folders.configFolder; }

    Trace& GetTrace() { return m_trace; }
    MainThreadMailbox& Mailbox() { return m_mailbox; }
    RegistryAccess& Registry() { return m_registry; }
    // What the windowed front end works with.
    ui::FrontEndParts FrontEnd();

private:
    RemoteHostLink RemoteLink();
    // This PC's files become read-only (or writable) for the other PC at once.
    void SetReadOnly(bool readOnly);
    class KernelHostImpl;
    class PipeModuleHost;

    InstanceFolders m_folders;
    std::vector<std::string> m_arguments;
    Trace m_trace;
    PlatformRegistryAccess m_registry;
    CommandLineOptions m_options;
    platform::DriveTable m_drives;
    platform::PathTranslator m_paths;
    DriveTableBridgeAccess m_access;
    EngineShared m_shared;
    BridgeDriveList m_bridges;
    std::atomic<bool> m_bridgeSeen{false};
    ZevBridgeProvider m_provider;
    NamedMutexLocks m_locks;
    MainThreadMailbox m_mailbox;
    platform::FileSystem m_files;
    // The network neighbourhood; null without Samba's client library (no network then).
    std::unique_ptr<platform::SmbClient> m_smb;
    PlatformTransferFileStore m_driveStore;
    // This PC's transfers with the other PC reach the shares' folders too (the other PC's
    // requests never do).
    NetworkTransferFileStore m_store;
    RemoteFolderStore m_remoteFolders;
    SessionDesktopSettings m_desktop;
    SystemInfoComposer m_systemInfo;
    ExtraXmlRouter m_extraXml;
    std::unique_ptr<KernelHostImpl> m_kernelHost;
    UserSettings m_userSettings;
    ServerKernelSettings m_serverSettings;
    RemoteFileHooks m_fileService;
    ServiceLinkHooks m_linkHooks;
    CPontixApp m_app;
    ServiceModuleLink m_moduleLink;
    ModuleService m_modules;
    std::unique_ptr<PipeModuleHost> m_pipeModules;
    HostSharedState m_hostShared;
    ClipboardState m_clipboard;
    // The explorer's Copy and Cut: a client program's copy empties the service's pending
    // transfer when it ends, which must not drop what the person selected.
    ClipboardState m_windowClipboard;
    AppServiceLink m_serviceLink;
    HostRemoteAdapter m_remoteHostAdapter;
    HostCopyAdapter m_copyAdapter;
    PipeService m_pipeService;
    PipeUserInteraction m_interaction;
    PlatformProfileAccess m_profile;
    LanguageTexts m_texts;
    HostTexts m_networkTexts;
    NetworkAccess m_network;
    CLocalHost m_localHost;
    TransferIdSource m_transferIds;
    CRemoteHost m_remoteHost;
    CopyDriver m_copier;
    SystemRemoteRequestHost m_requestHost;
    CredentialGate m_logonChecks;
    CServerNodeNotify m_forwarding;
    bool m_stopped = false;
};

} // namespace pontix
