// The remote file service end to end in one process: two complete instances (application
// object, link threads, kernels) on the two ports of the bridge simulator's sockets, each
// with its own drive C:. One side's client kernel works on the other side's files.

#include "app/frame_messages.h"
#include "link_instance.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"
#include "sim/bridge_server.h"
#include "sim/bridge_simulator.h"
#include "support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

constexpr auto kWait = std::chrono::seconds(120);

// One PC: its drive C:, the application object with its link, and the file service.
class ServiceInstance {
public:
    ServiceInstance(std::string portSocket, const std::filesystem::path& folder,
                    const std::filesystem::path& home)
        : m_folder(folder), m_access(std::move(portSocket)),
          m_provider(
              m_trace, m_access, m_shared, [] { return std::vector<char>{'E'}; },
              [] { return std::uint32_t{1u << 4}; }),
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

    void Start() {
        m_main = std::thread([this] {
            if (m_app.InitInstance({"pontix", "Driver", "E"}))
                m_app.RunMessageLoop();
            m_app.ExitInstance();
        });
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
    ZevBridgeProvider m_provider;
    LocalLocks m_locks;
    KernelHost m_host;
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    PlatformTransferFileStore m_store;
    RemoteFileHooks m_hooks;
    CPontixApp m_app;
    std::thread m_main;
};

class RemoteFileE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HOME", (dir.path() / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir.path() / "home" / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "home" / "config").c_str(), 1);
        std::filesystem::create_directories(dir.path() / "home");
        ASSERT_EQ(server.Start(), 0u);
        a = std::make_unique<ServiceInstance>(server.PortPath(0), dir.path() / "a",
                                              dir.path() / "home");
        b = std::make_unique<ServiceInstance>(server.PortPath(1), dir.path() / "b",
                                              dir.path() / "home");
        a->Start();
        b->Start();
        ASSERT_TRUE(WaitFor([&] {
            return a->Client().LoggedIn() && b->Client().LoggedIn() &&
                   !a->Client().RemoteDrives().empty() && !b->Client().RemoteDrives().empty();
        })) << "the login answers did not arrive";
    }
    void TearDown() override {
        a.reset();
        b.reset();
        server.Stop();
    }

    ScratchDir dir{"remote-e2e"};
    sim::BridgeSimulator simulator;
    sim::BridgeServer server{simulator, dir.path().string()};
    std::unique_ptr<ServiceInstance> a, b;
};

TEST_F(RemoteFileE2e, ListsMakesRenamesAndDeletesOnTheOtherPc) {
    std::filesystem::create_directories(b->Native("empty"));
    std::filesystem::create_directories(b->Native("many"));
    for (int i = 0; i < 5000; ++i)
        std::ofstream(b->Native("many/n" + std::to_string(i))) << i;

    for (const auto& [folder, count] : {std::pair{"empty", 0u}, std::pair{"many", 5000u}}) {
        a->Client().AnswerEvent().Reset();
        ASSERT_TRUE(a->Client().ListFolder(ServiceInstance::Windows(folder)));
        EXPECT_EQ(a->Client().AnswerEvent().Wait(kWait), (Reply{0, 0}));
        EXPECT_EQ(a->Client().RemoteListing().m_records.size(), count);
    }

    EXPECT_EQ(a->Do([&] { return a->Client().MakeFolder(ServiceInstance::Windows("p/q"), 1); }),
              (Reply{0, 0}));
    b->MakeFile("p/one", 5, 1);
    b->MakeFile("p/two", 5, 2);
    EXPECT_EQ(a->Do([&] {
        return a->Client().Rename(ServiceInstance::Windows("p/one"),
                                  ServiceInstance::Windows("p/two"), 2);
    }),
              (Reply{kStatusTargetExists, 0}));
    EXPECT_EQ(a->Client().LastError().m_error, 183u);
    EXPECT_EQ(a->Do([&] { return a->Client().DeleteFile(ServiceInstance::Windows("p/one"), 3); }),
              (Reply{0, 0}));
    EXPECT_EQ(a->Do([&] { return a->Client().DeleteFolder(ServiceInstance::Windows("p/q"), 4); }),
              (Reply{0, 0}));
    EXPECT_EQ(b->Names("p"), std::vector<std::string>{"two"});

    b->Server().SetReadOnly(true);
    EXPECT_EQ(a->Do([&] { return a->Client().DeleteFile(ServiceInstance::Windows("p/two"), 5); }),
              (Reply{kStatusReadOnly, 0}));
    EXPECT_EQ(b->Names("p"), std::vector<std::string>{"two"});
}

TEST_F(RemoteFileE2e, FilesOfEdgeSizesAndAGroupTravelBothWays) {
    std::uint32_t id = 10;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{0xFC00}, std::size_t{0xFC01},
          std::size_t{4'194'304}, std::size_t{8'381'313}}) {
        SCOPED_TRACE(size);
        const std::string name = "f" + std::to_string(size);
        const auto data = a->MakeFile("up/" + name, size, ++id);
        EXPECT_EQ(a->Do([&] {
            return a->Client().UploadBegin(ServiceInstance::Windows("up/" + name),
                                           ServiceInstance::Windows("in/" + name), false, ++id);
        }),
                  (Reply{0, 0}));
        ASSERT_TRUE(WaitFor([&] { return b->ReadFile("in/" + name) == data; }));
        EXPECT_EQ(a->Do([&] {
            return a->Client().DownloadFile({++id,
                                             ServiceInstance::Windows("in/" + name),
                                             ServiceInstance::Windows("down/" + name),
                                             {}});
        }),
                  (Reply{0, 0}));
        EXPECT_EQ(a->ReadFile("down/" + name), data);
    }

    std::vector<UploadGroupFile> uploads;
    std::map<std::string, std::vector<std::uint8_t>> contents;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "s" + std::to_string(i);
        contents[name] = b->MakeFile("src/" + name, static_cast<std::size_t>(i * 37 % 5000), ++id);
        uploads.push_back({++id, ServiceInstance::Windows("src/" + name),
                           ServiceInstance::Windows("grp/" + name)});
    }
    contents["big"] = b->MakeFile("src/big", 8'381'313, ++id);
    uploads.push_back(
        {++id, ServiceInstance::Windows("src/big"), ServiceInstance::Windows("grp/big")});
    std::filesystem::create_directories(a->Native("grp"));
    EXPECT_EQ(b->Do([&] { return b->Client().UploadFiles(900, uploads); }), (Reply{0, 900}));
    for (const auto& [name, data] : contents)
        ASSERT_EQ(a->ReadFile("grp/" + name), data) << name;
}

TEST_F(RemoteFileE2e, LinkCutInTheMiddleOfAGroupFailsItAndLeavesNoPartialFile) {
    std::vector<DownloadItem> items;
    std::uint32_t id = 500;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "g" + std::to_string(i);
        b->MakeFile("out/" + name, 3 * 8'381'312, static_cast<std::uint32_t>(i));
        items.push_back({++id, ServiceInstance::Windows("out/" + name),
                         ServiceInstance::Windows("down/" + name), std::nullopt});
    }
    std::filesystem::create_directories(a->Native("down"));
    a->Client().ReplyEvent().Reset();
    ASSERT_TRUE(a->Client().DownloadFiles(77, items));
    ASSERT_TRUE(WaitFor([&] { return !a->Names("down").empty(); }));
    server.ControlLine("unplug B 3000");
    const auto reply = a->Client().ReplyEvent().Wait(kWait);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->m_status, 0);
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& name : a->Names("down"))
            if (name.front() == '.')
                return false;
        return true;
    }));
    for (const std::string& name : a->Names("down"))
        EXPECT_EQ(a->ReadFile("down/" + name), b->ReadFile("out/" + name)) << name;
}

} // namespace
} // namespace pontix::test
