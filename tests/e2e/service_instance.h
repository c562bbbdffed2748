#pragma once

// One complete instance of the remote file service for end-to-end tests: drive C: in a
// folder of its own, the application object with its link on a simulator port, and the
// kernels, driven from the test through the client kernel.

#include "app/frame_messages.h"
#include "link_instance.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pontix::test {

inline constexpr auto kWait = std::chrono::seconds(120);

// The kernels' notices reach the main thread's mailbox, as in the program.
class MailboxHost : public KernelHost {
public:
    explicit MailboxHost(MainThreadMailbox& mailbox) : m_mailbox(mailbox) {}
    void PostFrameMessage(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam) override {
        m_mailbox.PostFrameMessage(id, wParam, lParam);
    }

private:
    MainThreadMailbox& m_mailbox;
};

// One PC: its drive C:, the application object with its link, and the file service.
class ServiceInstance {
public:
    ServiceInstance(std::string portSocket, const std::filesystem::path& folder,
                    const std::filesystem::path& home)
        : m_folder(folder), m_access(std::move(portSocket)), m_registry((folder / "cfg").string()),
          m_provider(
              m_trace, m_access, m_shared, m_registry, folder.string(),
              [] { return std::vector<char>{'E'}; }, [] { return std::uint32_t{1u << 4}; }),
          m_drives(WriteDrivesIni(folder, home)), m_files(m_drives), m_store(m_files),
          m_hooks(m_trace, m_files, m_store, m_host, {false, 7}),
          m_app(
              m_trace, m_mailbox, m_provider, m_locks,
              CPontixApp::Folders{folder.string(), (folder / "pontix").string(), nullptr, nullptr},
              &m_hooks) {
        if (std::getenv("PONTIX_E2E_TRACE"))
            m_trace.SetSwitch(TraceChannel::General, true);
        m_hooks.Attach(m_app.Link());
    }
    ~ServiceInstance() {
        if (m_main.joinable()) {
            m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
            m_main.join();
        }
    }

    // Sends the general trace to a file from now on (before Start, to see everything).
    void TraceToFile(const std::string& path) {
        m_trace.SetFile(path);
        m_trace.SetSwitch(TraceChannel::General, true);
    }

    void Start() {
        m_main = std::thread([this] {
            if (m_app.InitInstance({"pontix", "Driver", "E"}))
                m_app.RunMessageLoop();
            m_app.ExitInstance();
        });
    }

    // Puts a message on the link as it is, as a misbehaving other PC would.
    void SendRaw(const Bytes& message) {
        m_app.Link().Queues().PutTxData(message.data(), message.size(), false);
    }

    CCKernel& Client() { return m_hooks.Service()->Client(); }
    CSKernel& Server() { return m_hooks.Service()->Server(); }
    TransferTable& Table() { return m_hooks.Service()->Table(); }

    // Sends a request and waits for the reply that ends it.
    std::optional<Reply> Do(const std::function<bool()>& request) {
        Client().ReplyEvent().Reset();
        if (!request())
            return std::nullopt;
        return Client().ReplyEvent().Wait(kWait);
    }

    std::filesystem::path Native(const std::string& relative) const {
        return m_folder / "c" / relative;
    }
    static std::u16string Windows(const std::string& relative) {
        std::u16string path = u"C:\\";
        for (char c : relative)
            path += c == '/' ? u'\\' : static_cast<char16_t>(c);
        return path;
    }
    std::vector<std::uint8_t> MakeFile(const std::string& relative, std::size_t size,
                                       std::uint32_t seed) const {
        std::vector<std::uint8_t> bytes(size);
        std::uint32_t x = seed * 2654435761u + 7u;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<std::uint8_t>(x >> 16);
        }
        std::filesystem::create_directories(Native(relative).parent_path());
        std::ofstream(Native(relative), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    std::vector<std::uint8_t> ReadFile(const std::string& relative) const {
        std::ifstream in(Native(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Names(const std::string& folder) const {
        std::vector<std::string> names;
        if (std::filesystem::exists(Native(folder)))
            for (const auto& entry : std::filesystem::directory_iterator(Native(folder)))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static std::string WriteDrivesIni(const std::filesystem::path& folder,
                                      const std::filesystem::path& home) {
        std::filesystem::create_directories(folder / "c");
        std::filesystem::create_directories(folder / "cfg");
        std::ofstream(folder / "cfg" / "drives.ini")
            << "C = " << (folder / "c").string() << "\nD = " << home.string() << "\n";
        return (folder / "cfg").string();
    }

    std::filesystem::path m_folder;
    Trace m_trace;
    MainThreadMailbox m_mailbox;
    EngineShared m_shared;
    SimulatorPortAccess m_access;
    PlatformRegistryAccess m_registry;
    ZevBridgeProvider m_provider;
    LocalLocks m_locks;
    MailboxHost m_host{m_mailbox};
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    PlatformTransferFileStore m_store;
    RemoteFileHooks m_hooks;
    CPontixApp m_app;
    std::thread m_main;
};

} // namespace pontix::test
