// The modules of one instance wired together, with the built-in module this build carries.

#include "module_fixture.h"
#include "modules/builtin/builtin_module_image.h"
#include "modules/module_service.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/remote_command_set.h"
#include "recording_link.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pontix::test {
namespace {

class ModuleServiceTest : public ::testing::Test {
protected:
    ModuleServiceTest()
        : drives(WriteDrives()), files(drives),
          service(trace, registry, files, link, ModuleServiceOptions{"C:\\AppData", 0, "", {}}) {}

    std::string WriteDrives() {
        std::filesystem::create_directories(dir.path() / "c");
        std::filesystem::create_directories(dir.path() / "cfg");
        std::ofstream(dir.path() / "cfg" / "drives.ini")
            << "C = " << (dir.path() / "c").string() << "\n";
        return (dir.path() / "cfg").string();
    }
    bool LinkGot(const std::string& part) {
        return WaitUntil([&] {
            for (const auto& [name, xml] : link.ModuleDataCopy())
                if (name == "QRN001.DLL" && xml.find(part) != std::string::npos)
                    return true;
            return false;
        });
    }

    ScratchDir dir{"module-service"};
    Trace trace;
    MemoryRegistry registry;
    platform::DriveTable drives;
    platform::FileSystem files;
    RecordingLink link;
    ModuleService service;
};

TEST_F(ModuleServiceTest, TheBuiltInModuleIsWrittenOutLoadedAndAddsItsMenu) {
    ASSERT_FALSE(BuiltInModuleImage().empty());
    const auto folder = dir.path() / "extract";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "QRN001.DLL") << "an old file";
    ASSERT_TRUE(service.ExtractBuiltInModule(folder.string(), BuiltInModuleImage()));
    EXPECT_EQ(std::filesystem::file_size(folder / "QRN001.DLL"), BuiltInModuleImage().size());

    service.OnLinkUp();
    const auto modules = service.Agent().LoadedModules();
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].m_moduleId, 0x1001);
    EXPECT_EQ(modules[0].m_version, (platform::VersionQuad{1, 0, 0, 0}));
    const MenuEntry tree = service.Menu().Snapshot();
    ASSERT_EQ(tree.m_children.size(), 1u);
    EXPECT_EQ(tree.m_children[0].m_caption, "Folder fetch");
    EXPECT_EQ(tree.m_children[0].m_children.size(), 3u); // two commands and a separator
    // The other PC hears which modules run here.
    ASSERT_FALSE(link.m_calls.empty());
    EXPECT_NE(
        link.m_calls.back().find("<ExtraXmlCommand>LocalLibraryInformation</ExtraXmlCommand>"),
        std::string::npos);

    // Its greeting goes to the twin; the twin's answer ends the command.
    EXPECT_TRUE(service.InvokeDllModule("QRN001.DLL", "SayHello"));
    EXPECT_EQ(service.Router().RunningModuleId(), 0x1001);
    EXPECT_TRUE(service.ModuleCommandRunning());
    ASSERT_TRUE(LinkGot("<Op>Hello</Op>"));
    EXPECT_TRUE(service.ModuleData(
        "QRN001.DLL",
        "<ZEVMSG><DynamicLibCmd>DynamicLibPacket</DynamicLibCmd><Op>HelloBack</Op></ZEVMSG>"));
    EXPECT_TRUE(WaitUntil([&] { return service.Router().RunningModuleId() == 0; }));

    // As the twin, it answers a listing of a folder of this PC.
    std::filesystem::create_directories(dir.path() / "c" / "share" / "sub");
    std::ofstream(dir.path() / "c" / "share" / "sub" / "f.txt") << "12345";
    service.ModuleData("QRN001.DLL",
                       "<ZEVMSG><DynamicLibCmd>DynamicLibPacket</DynamicLibCmd><Op>List</Op>"
                       "<Folder>433A5C7368617265</Folder></ZEVMSG>"); // C:\share
    ASSERT_TRUE(LinkGot("<Op>Listing</Op>"));
    // sub\f.txt as hex of its bytes, with its size.
    EXPECT_TRUE(LinkGot("<E><N>7375625C662E747874</N><S>5</S></E>"));

    service.Shutdown();
    EXPECT_TRUE(service.Agent().LoadedModules().empty());
}

TEST_F(ModuleServiceTest, WithoutAnImageTheProgramRunsWithoutABuiltInModule) {
    EXPECT_FALSE(service.ExtractBuiltInModule((dir.path() / "x").string(), {}));
    service.OnLinkUp();
    EXPECT_TRUE(service.Agent().LoadedModules().empty());
    EXPECT_TRUE(service.Menu().Empty());
}

TEST_F(ModuleServiceTest, TheOtherPcsModuleListStartsAFetchUnderTheHostsWhoId) {
    EXPECT_FALSE(
        service.ExtraXml("<ZEVMSG><ExtraXmlCommand>MeSwitchAsRouter</ExtraXmlCommand></ZEVMSG>"));
    EXPECT_TRUE(service.ExtraXml(
        "<ZEVMSG><ExtraXmlCommand>LocalLibraryInformation</ExtraXmlCommand><ExtraXmlParam>"
        "<LibInfo000><DllName>D:\\m\\QRN050.DLL</DllName><DllVersion>1,0,0,0</DllVersion>"
        "</LibInfo000></ExtraXmlParam></ZEVMSG>"));
    ASSERT_EQ(link.DownloadCount(), 1u);
    EXPECT_EQ(link.m_downloads[0].m_whoId, kWhoModuleFetch);
    EXPECT_TRUE(
        std::filesystem::is_directory(dir.path() / "c" / "AppData" / "Arvelle" / "1.0.0.0"));

    // The file arrives; it is not registered while remote modules are not accepted.
    service.ModuleFetchFile(kWhoModuleFetch, u"C:\\AppData\\Arvelle\\1.0.0.0\\QRN050.DLL");
    service.ModuleFetchDone(kWhoModuleFetch, true);
    EXPECT_FALSE(registry.HasText(ModuleRegistrationKey(), "ModulesPath050"));
}

} // namespace
} // namespace pontix::test
