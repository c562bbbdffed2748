// Plug-in modules end to end in one process: two complete instances on the two ports of
// the bridge simulator, each with its drive C:, its registry and its copy of the built-in
// module. The modules talk to their twins and fetch files through the real link.

#include "app/frame_messages.h"
#include "app/platform_config_access.h"
#include "link_instance.h"
#include "modules/builtin/builtin_module_image.h"
#include "modules/module_path_list.h"
#include "modules/module_service.h"
#include "modules/service_module_link.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/remote_file_hooks.h"
#include "protocol/transfer_file_store.h"
#include "sim/bridge_server.h"
#include "sim/bridge_simulator.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

// The kernels' calls for the modules reach this instance's module service.
class ModuleKernelHost : public KernelHost {
public:
    ModuleService* modules = nullptr;
    bool ModuleData(const std::string& name, const std::string& xml) override {
        return modules && modules->ModuleData(name, xml);
    }
    void ModuleNotice(std::uint16_t whoId, const std::string& xml) override {
        if (modules)
            modules->ModuleNotice(whoId, xml);
    }
    void ModuleFetchFile(std::uint16_t whoId, const std::u16string& path) override {
        if (modules)
            modules->ModuleFetchFile(whoId, path);
    }
    void ModuleFetchDone(std::uint16_t whoId, bool ok) override {
        if (modules)
            modules->ModuleFetchDone(whoId, ok);
    }
    void ExtraXml(const std::string& xml) override {
        if (modules)
            modules->ExtraXml(xml);
    }
};

class ModuleInstance {
public:
    ModuleInstance(std::string portSocket, const std::filesystem::path& folder)
        : m_folder(folder), m_access(std::move(portSocket)),
          m_provider(
              m_trace, m_access, m_shared, m_registry, folder.string(),
              [] { return std::vector<char>{'E'}; }, [] { return std::uint32_t{1u << 4}; }),
          m_drives(WriteDrivesIni(folder)), m_files(m_drives), m_store(m_files),
          m_registry((folder / "cfg").string()),
          m_hooks(m_trace, m_files, m_store, m_host, {false, 7}),
          m_app(
              m_trace, m_mailbox, m_provider, m_locks,
              CPontixApp::Folders{folder.string(), (folder / "pontix").string(), nullptr, nullptr},
              &m_hooks) {
        if (std::getenv("PONTIX_E2E_TRACE")) {
            m_trace.SetSwitch(TraceChannel::General, true);
            m_trace.SetSwitch(TraceChannel::Transfer, true);
        }
        m_hooks.Attach(m_app.Link());
        m_link = std::make_unique<ServiceModuleLink>(
            *m_hooks.Service(), m_app.Link().State().holdTime, ModuleAppHooks{});
        m_modules = std::make_unique<ModuleService>(m_trace, m_registry, m_files, *m_link,
                                                    ModuleServiceOptions{"C:\\AppData", 0, "", {}});
        m_host.modules = m_modules.get();
        m_modules->ExtractBuiltInModule((folder / "extract").string(), BuiltInModuleImage());
    }
    ~ModuleInstance() {
        m_modules->Shutdown();
        if (m_main.joinable()) {
            m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
            m_main.join();
        }
        m_host.modules = nullptr;
    }

    void Start() {
        m_main = std::thread([this] {
            if (m_app.InitInstance({"pontix", "Driver", "E"}))
                m_app.RunMessageLoop();
            m_app.ExitInstance();
        });
    }

    bool LoggedIn() { return m_hooks.Service()->Client().LoggedIn(); }
    ModuleService& Modules() { return *m_modules; }
    PlatformRegistryAccess& Registry() { return m_registry; }
    std::filesystem::path Native(const std::string& relative) const {
        return m_folder / "c" / relative;
    }
    void MakeFile(const std::string& relative, std::size_t size, std::uint32_t seed) const {
        std::string bytes(size, '\0');
        std::uint32_t x = seed * 2654435761u + 7u;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<char>(x >> 16);
        }
        std::filesystem::create_directories(Native(relative).parent_path());
        std::ofstream(Native(relative), std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    static std::string WriteDrivesIni(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder / "c");
        std::filesystem::create_directories(folder / "cfg");
        std::ofstream(folder / "cfg" / "drives.ini") << "C = " << (folder / "c").string() << "\n";
        return (folder / "cfg").string();
    }

    std::filesystem::path m_folder;
    Trace m_trace;
    MainThreadMailbox m_mailbox;
    EngineShared m_shared;
    SimulatorPortAccess m_access;
    ZevBridgeProvider m_provider;
    LocalLocks m_locks;
    ModuleKernelHost m_host;
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    PlatformTransferFileStore m_store;
    PlatformRegistryAccess m_registry;
    RemoteFileHooks m_hooks;
    CPontixApp m_app;
    std::unique_ptr<ServiceModuleLink> m_link;
    std::unique_ptr<ModuleService> m_modules;
    std::thread m_main;
};

class ModuleE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(server.Start(), 0u);
        a = std::make_unique<ModuleInstance>(server.PortPath(0), dir.path() / "a");
        b = std::make_unique<ModuleInstance>(server.PortPath(1), dir.path() / "b");
    }
    void StartBoth() {
        a->Start();
        b->Start();
        ASSERT_TRUE(WaitFor([&] { return a->LoggedIn() && b->LoggedIn(); }, 120));
        // What the link threads do when the other PC has answered the login.
        b->Modules().OnLinkUp();
        a->Modules().OnLinkUp();
    }
    void TearDown() override {
        a.reset();
        b.reset();
        server.Stop();
    }

    ScratchDir dir{"module-e2e"};
    sim::BridgeSimulator simulator;
    sim::BridgeServer server{simulator, dir.path().string()};
    std::unique_ptr<ModuleInstance> a, b;
};

TEST_F(ModuleE2e, BuiltInModulesGreetEachOtherAndFetchAFolderByteForByte) {
    b->MakeFile("share/one.bin", 3 * 1024 * 1024 + 17, 1);
    b->MakeFile("share/empty.txt", 0, 2);
    b->MakeFile("share/deep/er/two.txt", 1000, 3);
    StartBoth();

    ASSERT_TRUE(a->Modules().InvokeDllModule("QRN001.DLL", "SayHello"));
    ASSERT_TRUE(WaitFor([&] { return a->Modules().Router().RunningModuleId() == 0; }, 120))
        << "the twin's answer did not end the command";

    ASSERT_TRUE(a->Modules().InvokeDllModule("QRN001.DLL", "FetchFolder|C:\\share|C:\\got"));
    EXPECT_EQ(a->Modules().Router().RunningModuleId(), 0x1001);
    ASSERT_TRUE(WaitFor([&] { return a->Modules().Router().RunningModuleId() == 0; }, 120))
        << "the fetch did not end";
    for (const char* name : {"one.bin", "empty.txt", "deep/er/two.txt"}) {
        ASSERT_TRUE(std::filesystem::exists(a->Native(std::string("got/") + name))) << name;
        EXPECT_EQ(a->ReadFile(a->Native(std::string("got/") + name)),
                  b->ReadFile(b->Native(std::string("share/") + name)))
            << name;
    }

    // A folder that the other PC lacks ends the command without files.
    ASSERT_TRUE(a->Modules().InvokeDllModule("QRN001.DLL", "FetchFolder|C:\\missing|C:\\got2"));
    ASSERT_TRUE(WaitFor([&] { return a->Modules().Router().RunningModuleId() == 0; }, 120));
    EXPECT_FALSE(std::filesystem::exists(a->Native("got2/one.bin")));
}

TEST_F(ModuleE2e, AModulesHoldTimeBecomesTheBridgesLinkTimeOut) {
    StartBoth();
    ASSERT_EQ(simulator.LinkTimeoutMs(0), 8000u) << "the link's own time-out (1600 steps)";
    a->Modules().Router().HandleLibData(
        "QRN001.DLL", "<ZEVMSG><DynamicLibCmd>SkarrowModifyTimeOut</DynamicLibCmd>"
                      "<TimeOutInSecond>60</TimeOutInSecond></ZEVMSG>");
    EXPECT_TRUE(WaitFor([&] { return simulator.LinkTimeoutMs(0) == 60000u; }, 30))
        << simulator.LinkTimeoutMs(0);
    a->Modules().Router().HandleLibData(
        "QRN001.DLL", "<ZEVMSG><DynamicLibCmd>SkarrowModifyTimeOut</DynamicLibCmd>"
                      "<TimeOutInSecond>-1</TimeOutInSecond></ZEVMSG>");
    EXPECT_TRUE(WaitFor([&] { return simulator.LinkTimeoutMs(0) == 320000u; }, 30))
        << simulator.LinkTimeoutMs(0);
    EXPECT_EQ(simulator.LinkTimeoutMs(1), 8000u);
}

TEST_F(ModuleE2e, AModuleOnlyTheOtherPcHasIsFetchedButNotLoaded) {
    std::filesystem::create_directories(b->Native("mods"));
    std::filesystem::copy_file(TestModuleDir() + "/accepting.so", b->Native("mods/QRN010.DLL"));
    b->Registry().CreateKey(RegistryHive::CurrentUser, ModuleRegistrationKey());
    b->Registry().WriteText(RegistryHive::CurrentUser, ModuleRegistrationKey(), "ModulesPath010",
                            "C:\\mods\\QRN010.DLL");
    StartBoth();

    const auto fetched = a->Native("AppData/Arvelle/1.2.3.4/QRN010.DLL");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(fetched); }, 120));
    ASSERT_TRUE(WaitFor(
        [&] { return a->ReadFile(fetched) == b->ReadFile(b->Native("mods/QRN010.DLL")); }, 120));
    // Give the fetch's end its reload, then look: only the built-in module runs here.
    a->Modules().RescanModules();
    std::vector<std::string> names;
    for (const auto& module : a->Modules().Agent().LoadedModules())
        names.push_back(module.m_fileName);
    EXPECT_EQ(names, std::vector<std::string>{"QRN001.DLL"});
    EXPECT_FALSE(a->Registry()
                     .ReadText(RegistryHive::CurrentUser, ModuleRegistrationKey(), "ModulesPath010")
                     .has_value());
}

} // namespace
} // namespace pontix::test
