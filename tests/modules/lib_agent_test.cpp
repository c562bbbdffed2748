// The module host on real module libraries: registration and scans, acceptance, the
// module threads, unloading and keeping in step with the other PC.

#include "module_fixture.h"
#include "modules/module_text.h"

#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <thread>

namespace pontix::test {
namespace {

class LibAgentTest : public ::testing::Test, public HostFixture {};

TEST_F(LibAgentTest, ScanLoadsTheBuiltInFirstThenRegisteredModulesInNumberOrder) {
    const auto folder = dir.path() / "mods";
    agent.SetBuiltInPath(InstallTestModule(folder, "accepting", "QRN001.DLL"));
    Register(20, InstallTestModule(folder, "accepting", "QRN020.DLL"));
    Register(11, InstallTestModule(folder, "accepting", "qrn011.dll"));
    Register(5, InstallTestModule(folder, "accepting", "QRN005.DLL"));  // below 10
    Register(30, InstallTestModule(folder, "accepting", "MOD030.DLL")); // no QRN
    Register(31, (folder / "QRN031.DLL").string());                     // missing file

    int toLoad = 0, toUnload = 0;
    agent.DoScanDynamicLib(toLoad, toUnload);
    EXPECT_EQ(toLoad, 4);
    EXPECT_EQ(toUnload, 0);
    std::vector<std::pair<std::string, std::uint16_t>> loaded;
    for (const auto& module : agent.LoadedModules())
        loaded.emplace_back(module.m_fileName, module.m_moduleId);
    EXPECT_EQ(loaded, (std::vector<std::pair<std::string, std::uint16_t>>{
                          {"QRN001.DLL", 0x1001}, {"qrn011.dll", 0x100B}, {"QRN020.DLL", 0x1014}}));
    EXPECT_EQ(agent.FailedCount(), 1u);
    agent.ReleaseFailed();
    EXPECT_EQ(agent.FailedCount(), 0u);

    // Names compare exactly outside the prefix test.
    std::uint16_t id = 0;
    EXPECT_FALSE(agent.GetLibId("QRN011.DLL", id));
    EXPECT_TRUE(agent.GetLibId("qrn011.dll", id));
    EXPECT_EQ(id, 0x100B);
    EXPECT_FALSE(agent.SendToLib("QRN011.DLL", "<ZEVMSG/>"));
    // Each loaded module added its submenu; all share the caption, so one submenu.
    EXPECT_EQ(menu.Snapshot().m_children.size(), 1u);
}

TEST_F(LibAgentTest, ModulesThatDoNotAnswerTheInterfaceAreRefused) {
    const auto folder = dir.path() / "mods";
    const struct {
        const char* variant;
        bool loads;
    } cases[] = {
        {"accepting", true}, {"large_query", true},    {"refusing", false},
        {"no_menu", false},  {"reversed_menu", false}, {"no_io", false},
    };
    int number = 10;
    for (const auto& c : cases) {
        char name[32];
        std::snprintf(name, sizeof name, "QRN%03d.DLL", number);
        const std::string path = InstallTestModule(folder, c.variant, name);
        std::string menuText;
        EXPECT_EQ(agent.LoadLib(path, number, menuText), c.loads) << c.variant;
        EXPECT_EQ(menuText.empty(), !c.loads) << c.variant;
        ++number;
    }
    // A registered file that is no library at all: the trace says what the loader said.
    const auto bogus = folder / "QRN099.DLL";
    std::ofstream(bogus) << "not a library";
    const auto traceFile = dir.path() / "trace.log";
    trace.SetFile(traceFile.string());
    trace.SetSwitch(TraceChannel::General, true);
    std::string menuText;
    EXPECT_FALSE(agent.LoadLib(bogus.string(), 99, menuText));
    std::stringstream traced;
    traced << std::ifstream(traceFile).rdbuf();
    EXPECT_NE(traced.str().find("QRN099.DLL not loaded: "), std::string::npos) << traced.str();
    EXPECT_EQ(traced.str().find("not loaded: it does not answer"), std::string::npos)
        << traced.str();

    EXPECT_EQ(agent.LoadedModules().size(), 2u);
    EXPECT_EQ(agent.FailedCount(), 5u);
}

TEST_F(LibAgentTest, AQueryNeedingALargerBufferIsAskedTwice) {
    const std::string path = InstallTestModule(dir.path(), "large_query", "QRN010.DLL");
    ModuleProbe probe(path);
    std::string menuText;
    ASSERT_TRUE(agent.LoadLib(path, 10, menuText));
    EXPECT_EQ(probe.QueryCalls(), 2);
    EXPECT_NE(menuText.find("<MenuName>Test tools</MenuName>"), std::string::npos);
}

TEST_F(LibAgentTest, ALoadedModuleIsNotLoadedTwiceButItsMenuIsAddedAgain) {
    const std::string path = InstallTestModule(dir.path(), "accepting", "QRN010.DLL");
    ModuleProbe probe(path);
    Register(10, path);
    int toLoad = 0, toUnload = 0;
    agent.DoScanDynamicLib(toLoad, toUnload);
    agent.DoScanDynamicLib(toLoad, toUnload);
    EXPECT_EQ(probe.QueryCalls(), 1);
    EXPECT_EQ(agent.LoadedModules().size(), 1u);
    EXPECT_EQ(menu.Snapshot().m_children.at(0).m_children.size(), 2u);
}

TEST_F(LibAgentTest, RescanReloadsTheBuiltInModuleAndAScanDoesNot) {
    const std::string path = InstallTestModule(dir.path(), "accepting", "QRN001.DLL");
    ModuleProbe probe(path);
    agent.SetBuiltInPath(path);
    int toLoad = 0, toUnload = 0;
    agent.DoScanDynamicLib(toLoad, toUnload);
    agent.DoScanDynamicLib(toLoad, toUnload);
    EXPECT_EQ(probe.QueryCalls(), 1);
    agent.RescanModules();
    EXPECT_EQ(probe.QueryCalls(), 2);
    EXPECT_EQ(agent.LoadedModules().size(), 1u);
}

// The login's scan and a client program's rescan meet: both look the built-in module up
// before either has listed it. Each load waits in the path look-up until the other load
// arrives there too (or a second has passed, when loads take turns), so the two loads
// overlap whenever they can.
TEST(LibAgentScans, TwoScansThatMeetLoadTheBuiltInModuleOnce) {
    ScratchDir dir{"modules-race"};
    Trace trace;
    MemoryRegistry registry;
    CModulePathList paths{registry};
    DynamicMenu menu;
    std::mutex lock;
    std::condition_variable arrived;
    int lookUps = 0;
    CLibAgent agent(trace, paths, menu,
                    ModuleHostOptions{[&](const std::string& path) {
                                          std::unique_lock held(lock);
                                          ++lookUps;
                                          arrived.notify_all();
                                          arrived.wait_for(held, std::chrono::seconds(1),
                                                           [&] { return lookUps >= 2; });
                                          return std::optional(path);
                                      },
                                      [](const std::string&) { return true; }, "C:\\AppData", 0});
    agent.SetBuiltInPath(InstallTestModule(dir.path(), "accepting", "QRN001.DLL"));

    std::thread login([&] {
        int toLoad = 0, toUnload = 0;
        agent.DoScanDynamicLib(toLoad, toUnload);
    });
    std::thread rescan([&] { agent.RescanModules(); });
    login.join();
    rescan.join();
    std::vector<std::string> loaded;
    for (const auto& module : agent.LoadedModules())
        loaded.push_back(module.m_fileName);
    EXPECT_EQ(loaded, std::vector<std::string>{"QRN001.DLL"});
    agent.FreeAll(0);
}

TEST_F(LibAgentTest, AModuleRemovedFromTheRegistryIsUnloadedAtTheNextScan) {
    Register(10, InstallTestModule(dir.path(), "accepting", "QRN010.DLL"));
    Register(12, InstallTestModule(dir.path(), "accepting", "QRN012.DLL"));
    int toLoad = 0, toUnload = 0;
    agent.DoScanDynamicLib(toLoad, toUnload);
    ASSERT_EQ(agent.LoadedModules().size(), 2u);
    registry.SetText(ModuleRegistrationKey(), "ModulesPath010", "C:\\elsewhere\\other.dll");
    agent.DoScanDynamicLib(toLoad, toUnload);
    EXPECT_EQ(toLoad, 1);
    EXPECT_EQ(toUnload, 1);
    ASSERT_EQ(agent.LoadedModules().size(), 1u);
    EXPECT_EQ(agent.LoadedModules()[0].m_fileName, "QRN012.DLL");
}

TEST_F(LibAgentTest, TextsQueuedForAModuleComeBackThroughItsThreadInOrder) {
    std::string menuText;
    ASSERT_TRUE(
        agent.LoadLib(InstallTestModule(dir.path(), "accepting", "QRN010.DLL"), 10, menuText));
    ASSERT_TRUE(
        agent.LoadLib(InstallTestModule(dir.path(), "accepting", "QRN011.DLL"), 11, menuText));
    EXPECT_TRUE(agent.SendToLib("QRN010.DLL", "<ZEVMSG>one</ZEVMSG>"));
    EXPECT_TRUE(agent.SendToLibById(0x100B, "<ZEVMSG>two</ZEVMSG>"));
    EXPECT_FALSE(agent.SendToLibById(0x1099, "<ZEVMSG>nobody</ZEVMSG>"));
    bool any = false;
    agent.BroadcastToLibs("<ZEVMSG>all</ZEVMSG>", any);
    EXPECT_TRUE(any);
    ASSERT_TRUE(WaitUntil([&] { return events.Texts().size() == 4; }));
    EXPECT_TRUE(events.Saw("QRN010.DLL", "<ZEVMSG>one</ZEVMSG>"));
    EXPECT_TRUE(events.Saw("QRN011.DLL", "<ZEVMSG>two</ZEVMSG>"));
    EXPECT_TRUE(events.Saw("QRN010.DLL", "<ZEVMSG>all</ZEVMSG>"));
    EXPECT_TRUE(events.Saw("QRN011.DLL", "<ZEVMSG>all</ZEVMSG>"));

    agent.FreeAll(0);
    EXPECT_TRUE(agent.LoadedModules().empty());
    agent.BroadcastToLibs("<ZEVMSG>late</ZEVMSG>", any);
    EXPECT_FALSE(any);
}

TEST_F(LibAgentTest, UnloadingABusyModuleWaitsForItsThreadToLeaveTheModule) {
    const std::string path = InstallTestModule(dir.path(), "accepting", "QRN010.DLL");
    ModuleProbe probe(path);
    std::string menuText;
    ASSERT_TRUE(agent.LoadLib(path, 10, menuText));
    agent.SendToLib("QRN010.DLL", CommandText("Sleep"));
    ASSERT_TRUE(WaitUntil([&] { return probe.Inside(); }));

    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        probe.Release();
    });
    agent.FreeLib("QRN010.DLL"); // returns only once the thread has left the module
    EXPECT_FALSE(probe.Inside());
    EXPECT_TRUE(agent.LoadedModules().empty());
    releaser.join();
    // A module that is gone takes no texts.
    EXPECT_FALSE(agent.SendToLib("QRN010.DLL", "<ZEVMSG>x</ZEVMSG>"));
}

TEST_F(LibAgentTest, VersionComesFromTheExportedTextAndStaysWithoutOne) {
    std::string menuText;
    ASSERT_TRUE(
        agent.LoadLib(InstallTestModule(dir.path(), "accepting", "QRN010.DLL"), 10, menuText));
    ASSERT_TRUE(
        agent.LoadLib(InstallTestModule(dir.path(), "unversioned", "QRN011.DLL"), 11, menuText));
    ASSERT_TRUE(agent.LoadLib(InstallTestModule(dir.path(), "newer", "QRN012.DLL"), 12, menuText));
    const auto modules = agent.LoadedModules();
    EXPECT_EQ(modules[0].m_version, (platform::VersionQuad{1, 2, 3, 4}));
    EXPECT_EQ(modules[1].m_version, (platform::VersionQuad{0, 0, 0, 0}));
    EXPECT_EQ(modules[2].m_version, (platform::VersionQuad{2, 0, 0, 0}));
}

std::string LibInfo(int index, const std::string& path, const std::string& version) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "LibInfo%03d", index);
    return std::string("<") + tag + "><DllName>" + path + "</DllName><DllVersion>" + version +
           "</DllVersion></" + tag + ">";
}

TEST_F(LibAgentTest, TheOtherPcsModulesAreFetchedOnlyWhenNewOrNewer) {
    std::string menuText;
    ASSERT_TRUE(
        agent.LoadLib(InstallTestModule(dir.path(), "accepting", "QRN010.DLL"), 10, menuText));
    // Same version, again and again: never a fetch.
    for (int i = 0; i < 3; ++i)
        agent.CheckRemoteLibInfo(LibInfo(0, "D:\\m\\QRN010.DLL", "1,2,3,4"));
    agent.CheckRemoteLibInfo(LibInfo(0, "D:\\m\\QRN010.DLL", "1,2,3,3") +
                             LibInfo(1, "D:\\m\\NOTQRN.DLL", "9,0,0,0") +
                             LibInfo(2, "D:\\m\\QRN099.DLL", "") + "<LibInfo003>x</LibInfo003>");
    EXPECT_TRUE(events.Fetches().empty());

    // New here: fetched into a folder of its own version, pending registration.
    agent.CheckRemoteLibInfo(LibInfo(4, "D:\\m\\QRN040.DLL", "3, 1, 0, 2"));
    ASSERT_EQ(events.Fetches().size(), 1u);
    EXPECT_EQ(events.Fetches()[0],
              (std::vector<std::pair<std::string, std::string>>{
                  {"D:\\m\\QRN040.DLL", "C:\\AppData\\Arvelle\\3.1.0.2\\QRN040.DLL"}}));
    EXPECT_EQ(created.back(), "C:\\AppData\\Arvelle\\3.1.0.2");
    EXPECT_EQ(agent.PendingFetches(),
              std::vector<std::string>{"C:\\AppData\\Arvelle\\3.1.0.2\\QRN040.DLL"});

    // Fetched modules are registered only when the user accepts remote modules.
    agent.OnModuleFetched("C:\\AppData\\Arvelle\\3.1.0.2\\QRN040.DLL");
    EXPECT_FALSE(registry.HasText(ModuleRegistrationKey(), "ModulesPath040"));
    registry.SetDword(ModuleRegistrationKey(), kAcceptRemoteModulesValue, 1);
    agent.OnModuleFetched("C:\\AppData\\Arvelle\\3.1.0.2\\QRN040.DLL");
    EXPECT_EQ(
        registry.ReadText(RegistryHive::CurrentUser, ModuleRegistrationKey(), "ModulesPath040"),
        "C:\\AppData\\Arvelle\\3.1.0.2\\QRN040.DLL");
    agent.OnModuleFetched("C:\\elsewhere\\QRN041.DLL"); // not pending
    EXPECT_FALSE(registry.HasText(ModuleRegistrationKey(), "ModulesPath041"));
}

TEST_F(LibAgentTest, ANewerVersionReplacesALoadedModuleOnlyWhenRemoteModulesAreAccepted) {
    const std::string path = InstallTestModule(dir.path(), "accepting", "QRN010.DLL");
    std::string menuText;
    ASSERT_TRUE(agent.LoadLib(path, 10, menuText));

    agent.CheckRemoteLibInfo(LibInfo(0, "D:\\m\\QRN010.DLL", "1,2,3,5"));
    ASSERT_EQ(events.Fetches().size(), 1u);
    EXPECT_EQ(events.Fetches()[0][0].second, "C:\\AppData\\Arvelle\\1.2.3.5\\QRN010.DLL");
    EXPECT_FALSE(agent.LoadedModules()[0].m_updating);

    registry.SetDword(ModuleRegistrationKey(), kAcceptRemoteModulesValue, 1);
    agent.CheckRemoteLibInfo(LibInfo(0, "D:\\m\\QRN010.DLL", "1,2,3,5"));
    ASSERT_EQ(events.Fetches().size(), 2u);
    EXPECT_EQ(events.Fetches()[1][0],
              (std::pair<std::string, std::string>{"D:\\m\\QRN010.DLL", path}));
    EXPECT_TRUE(agent.LoadedModules()[0].m_updating);

    // The fetch ended: the module is loaded again from its file.
    agent.ReloadAll();
    ASSERT_EQ(agent.LoadedModules().size(), 1u);
    EXPECT_FALSE(agent.LoadedModules()[0].m_updating);
    agent.SendToLib("QRN010.DLL", "<ZEVMSG>back</ZEVMSG>");
    EXPECT_TRUE(WaitUntil([&] { return events.Saw("QRN010.DLL", "<ZEVMSG>back</ZEVMSG>"); }));
}

TEST(ModulePathList, RegisteringUsesTheFirstNumberOfTheFileName) {
    MemoryRegistry registry;
    CModulePathList paths(registry);
    EXPECT_TRUE(paths.RegisterModulePath("C:\\v2\\QRN005.DLL"));
    EXPECT_TRUE(paths.RegisterModulePath("C:\\v2\\QRN050.DLL"));
    EXPECT_TRUE(registry.HasText(ModuleRegistrationKey(), "ModulesPath005"));
    std::vector<ModulePath> load, unload;
    paths.ReadRegistration(load, unload);
    // 5 lies below the first number a scan reads.
    EXPECT_EQ(load, (std::vector<ModulePath>{{50, "C:\\v2\\QRN050.DLL"}}));
    EXPECT_FALSE(paths.AcceptRemoteModules());
}

} // namespace
} // namespace pontix::test
