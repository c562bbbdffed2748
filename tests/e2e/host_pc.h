#pragma once

// One PC for the in-process end-to-end tests: its drive C: in a folder of its own, the
// application object with its link on a simulator port and its file service, and the hosts
// with the copy and delete drivers as the explorer has them.

#include "app/frame_messages.h"
#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "hosts/copy_tree.h"
#include "hosts/delete_driver.h"
#include "hosts/host_shared_state.h"
#include "hosts/local_host.h"
#include "hosts/network_access.h"
#include "hosts/network_file_store.h"
#include "hosts/remote_host.h"
#include "link_instance.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "platform/smb_client.h"
#include "platform/text_encoding.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"
#include "support/headless_interaction.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pontix::test {

inline std::u16string Wide(const std::string& text) {
    return platform::Utf16FromAnsi(text);
}

// One PC: its drive C:, the application object with its link and file service, and the
// hosts with the copy and delete drivers as the explorer has them.
class HostPc {
public:
    HostPc(std::string portSocket, const std::filesystem::path& folder,
           const std::filesystem::path& home)
        : m_folder(folder), m_access(std::move(portSocket)),
          m_provider(
              m_trace, m_access, m_engine, m_registry, folder.string(),
              [] { return std::vector<char>{'E'}; }, [] { return std::uint32_t{1u << 4}; }),
          m_drives(WriteDrivesIni(folder, home)), m_files(m_drives),
          m_smb(platform::SmbClient::Open({})), m_driveStore(m_files),
          m_store(m_driveStore, m_smb.get()),
          m_hooks(m_trace, m_files, m_store, m_kernelHost, {false, 7}),
          m_app(
              m_trace, m_mailbox, m_provider, m_locks,
              CPontixApp::Folders{folder.string(), (folder / "pontix").string(), nullptr, nullptr},
              &m_hooks),
          m_interaction(m_trace), m_texts(
                                      m_profile, "", [] { return std::uint16_t{0x409}; }, m_trace),
          m_registry((folder / "cfg").string()), m_services{m_hostShared, m_interaction, m_texts,
                                                            m_files, m_trace},
          m_hostTexts(m_texts, m_hostShared, m_trace),
          m_network(m_smb.get(), m_interaction, m_hostTexts, m_trace),
          m_localHost(m_services, m_registry, m_network),
          m_copy({m_clipboard, m_hostShared, m_interaction, m_texts, m_files, m_trace},
                 m_localHost),
          m_delete({m_clipboard, m_hostShared, m_interaction, m_texts, m_trace}, m_localHost) {
        if (std::getenv("PONTIX_E2E_TRACE")) {
            m_trace.SetSwitch(TraceChannel::General, true);
            m_trace.SetSwitch(TraceChannel::Transfer, true);
        }
        m_hooks.Attach(m_app.Link());
        m_remoteHost = std::make_unique<CRemoteHost>(
            m_services, RemoteHostLink{m_hooks.Service()->Client(), m_app.Link().State(), m_ids},
            RemoteHostTimes{});
        m_copy.SetRemoteHost(m_remoteHost.get());
    }
    ~HostPc() {
        if (m_main.joinable()) {
            m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
            m_main.join();
        }
    }

    void Start() {
        m_main = std::thread([this] {
            if (m_app.InitInstance({"pontix", "Driver", "E"}))
                m_app.RunMessageLoop();
            m_app.ExitInstance();
        });
    }

    CCKernel& Client() { return m_hooks.Service()->Client(); }
    CSKernel& Server() { return m_hooks.Service()->Server(); }
    std::filesystem::path Native(const std::string& relative) const {
        return m_folder / "c" / relative;
    }

    // A selected item of this PC's drive C: as the explorer of `hostTag` lists it.
    CSelItem Item(const std::string& relative, std::string_view hostTag) const {
        CSelItem item;
        item.m_hostTag = std::string(hostTag);
        item.m_path = "C:\\" + relative;
        for (char& c : item.m_path)
            if (c == '/')
                c = '\\';
        item.m_widePath = Wide(item.m_path);
        item.m_type = std::filesystem::is_directory(Native(relative)) ? "D" : "F";
        if (item.m_type == "F")
            item.m_size = std::filesystem::file_size(Native(relative));
        return item;
    }

    // Runs the pending transfer: `items` into `targetFolder` ("C:\..." of the target host).
    std::string CopyTree(std::vector<CSelItem> items, std::string_view targetHost,
                         const std::string& targetFolder, bool move) {
        m_clipboard.SetSelection(std::move(items));
        m_clipboard.SetTarget(std::string(targetHost), targetFolder, Wide(targetFolder));
        m_clipboard.SetMode(move ? "M" : "C");
        return m_copy.CopyTree(move, false);
    }

    Trace m_trace;
    std::filesystem::path m_folder;
    MainThreadMailbox m_mailbox;
    EngineShared m_engine;
    SimulatorPortAccess m_access;
    ZevBridgeProvider m_provider;
    LocalLocks m_locks;
    KernelHost m_kernelHost;
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    std::unique_ptr<platform::SmbClient> m_smb; // null without the network library
    PlatformTransferFileStore m_driveStore;
    NetworkTransferFileStore m_store;
    RemoteFileHooks m_hooks;
    CPontixApp m_app;
    std::thread m_main;

    HostSharedState m_hostShared;
    HeadlessInteraction m_interaction;
    PlatformProfileAccess m_profile;
    LanguageTexts m_texts;
    PlatformRegistryAccess m_registry;
    HostServices m_services;
    HostTexts m_hostTexts;
    NetworkAccess m_network;
    CLocalHost m_localHost;
    TransferIdSource m_ids;
    std::unique_ptr<CRemoteHost> m_remoteHost;
    ClipboardState m_clipboard;
    CopyDriver m_copy;
    DeleteDriver m_delete;

private:
    static std::string WriteDrivesIni(const std::filesystem::path& folder,
                                      const std::filesystem::path& home) {
        std::filesystem::create_directories(folder / "c");
        std::filesystem::create_directories(folder / "cfg");
        std::ofstream(folder / "cfg" / "drives.ini")
            << "C = " << (folder / "c").string() << "\nD = " << home.string() << "\n";
        return (folder / "cfg").string();
    }
};

} // namespace pontix::test
