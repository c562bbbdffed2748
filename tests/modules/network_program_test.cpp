// The other PC's network-mode program: its version read from the file without loading it,
// the fetch of a newer one, and its installation only with the user's consent.

#include "app/user_settings.h"
#include "module_fixture.h"
#include "modules/exported_text.h"
#include "modules/module_service.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/remote_command_set.h"
#include "recording_link.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace pontix::test {
namespace {

namespace fs = std::filesystem;

std::string TestModule(const std::string& variant) {
    return TestModuleDir() + "/" + variant + ".so";
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExportedText, TheVersionTextIsReadFromTheFileWithoutLoadingIt) {
    ScratchDir dir{"exported-text"};
    const fs::path text = dir.path() / "plain.txt";
    std::ofstream(text) << "Zev_Dynamic_Lib_Version 9,9,9,9";
    struct Case {
        std::string path;
        std::optional<std::string> expected;
    } cases[] = {
        {TestModule("accepting"), "1, 2, 3, 4"},
        {TestModule("newer"), "2,0,0,0"},
        {TestModule("unversioned"), std::nullopt},
        {text.string(), std::nullopt},
        {(dir.path() / "missing.so").string(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportedText(c.path, "Zev_Dynamic_Lib_Version"), c.expected) << c.path;
    EXPECT_EQ(ExportedFileVersion(TestModule("accepting")), (platform::VersionQuad{1, 2, 3, 4}));
    EXPECT_EQ(ExportedFileVersion(text.string()), (platform::VersionQuad{0, 0, 0, 0}));
}

TEST(ExportedText, ACutOrDamagedFileGivesNothingAndIsNeverReadPastItsEnd) {
    ScratchDir dir{"exported-text-cut"};
    const std::string whole = ReadAll(TestModule("accepting"));
    ASSERT_GT(whole.size(), 4096u);
    const fs::path cut = dir.path() / "cut.so";
    for (std::size_t size : {std::size_t{4}, std::size_t{52}, std::size_t{64}, std::size_t{1000},
                             whole.size() / 2, whole.size() - 1}) {
        std::ofstream(cut, std::ios::binary | std::ios::trunc)
            .write(whole.data(), static_cast<long>(size));
        EXPECT_EQ(ExportedText(cut.string(), "Zev_Dynamic_Lib_Version"), std::nullopt) << size;
    }
    // Section table offset far beyond the file.
    std::string damaged = whole;
    for (int i = 40; i < 48; ++i)
        damaged[static_cast<std::size_t>(i)] = '\x7f';
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_EQ(ExportedText(cut.string(), "Zev_Dynamic_Lib_Version"), std::nullopt);
}

class NetworkProgramTest : public ::testing::Test {
protected:
    NetworkProgramTest()
        : drives(WriteDrives()), files(drives),
          service(
              trace, registry, files, link,
              ModuleServiceOptions{"C:\\AppData", 0, "C:\\Temp", [this](const std::string& path) {
                                       installed.push_back(path);
                                   }}) {
        trace.SetFile((dir.path() / "trace.log").string());
        trace.SetSwitch(TraceChannel::General, true);
    }

    std::string WriteDrives() {
        fs::create_directories(dir.path() / "c" / "Temp");
        fs::create_directories(dir.path() / "cfg");
        std::ofstream(dir.path() / "cfg" / "drives.ini")
            << "C = " << (dir.path() / "c").string() << "\n";
        return (dir.path() / "cfg").string();
    }
    fs::path C(const std::string& relative) const { return dir.path() / "c" / relative; }
    void Install(const std::string& variant, const std::string& relative) {
        fs::create_directories(C(relative).parent_path());
        fs::copy_file(TestModule(variant), C(relative), fs::copy_options::overwrite_existing);
    }
    void SetInstalledPath(const std::string& path) {
        registry.SetText(UserSettingsKey(), "NetworkInstallationPath", path);
    }
    std::optional<std::string> InstalledPath() {
        return registry.ReadText(RegistryHive::CurrentUser, UserSettingsKey(),
                                 "NetworkInstallationPath");
    }
    void Accept(std::uint32_t value) {
        registry.SetDword(ModuleRegistrationKey(), kAcceptRemoteModulesValue, value);
    }
    static std::string Report(const std::string& name, const std::string& version) {
        return "<ZEVMSG><ExtraXmlCommand>LocalNetworkInformation</ExtraXmlCommand><ExtraXmlParam>"
               "<NetworkInfo><DllName>" +
               name + "</DllName><DllVersion>" + version +
               "</DllVersion></NetworkInfo></ExtraXmlParam></ZEVMSG>";
    }
    // The fetched file has arrived in the temporary folder.
    void Arrive(const std::string& variant) {
        Install(variant, "Temp/Lumiran.exe");
        service.ModuleFetchFile(kWhoInstallFetch, u"C:\\Temp\\Lumiran.exe");
    }

    ScratchDir dir{"network-program"};
    Trace trace;
    MemoryRegistry registry;
    platform::DriveTable drives;
    platform::FileSystem files;
    RecordingLink link;
    std::vector<std::string> installed;
    ModuleService service;
};

TEST_F(NetworkProgramTest, OnlyANewerProgramOfTheOtherPcIsFetched) {
    Install("accepting", "Programs/Lumiran.exe"); // 1.2.3.4 installed here
    SetInstalledPath("C:\\Programs\\Lumiran.exe");
    struct Case {
        std::string report;
        bool fetched;
    } cases[] = {
        {Report("D:\\Suite\\Lumiran.exe", "1,2,3,4"), false},
        {Report("D:\\Suite\\Lumiran.exe", "1,2,3,3"), false},
        {Report("D:\\Suite\\Lumiran.exe", "1,2,3,5"), true},
        {Report("D:\\Suite\\Lumiran.exe", ""), false},
        {Report("", "9,0,0,0"), false},
        {Report("D:\\Suite\\..", "9,0,0,0"), false},
        {"<ZEVMSG><ExtraXmlCommand>LocalNetworkInformation</ExtraXmlCommand><ExtraXmlParam>"
         "<DllName>D:\\x.exe</DllName><DllVersion>9,0,0,0</DllVersion></ExtraXmlParam></ZEVMSG>",
         false},
    };
    for (const Case& c : cases) {
        link.m_downloads.clear();
        link.m_transfers.clear();
        EXPECT_TRUE(service.ExtraXml(c.report));
        ASSERT_EQ(link.m_downloads.size(), c.fetched ? 1u : 0u) << c.report;
        if (!c.fetched)
            continue;
        const auto& download = link.m_downloads.front();
        EXPECT_EQ(download.m_whoId, kWhoInstallFetch);
        ASSERT_EQ(download.m_entries.size(), 1u);
        EXPECT_EQ(download.m_entries[0].m_path, u"D:\\Suite\\Lumiran.exe");
        ASSERT_EQ(link.m_transfers.size(), 1u);
        EXPECT_EQ(link.m_transfers[0].m_localPath, u"C:\\Temp\\Lumiran.exe");
        EXPECT_EQ(link.m_transfers[0].m_whoId, kWhoInstallFetch);
    }
}

TEST_F(NetworkProgramTest, WithoutAnInstalledProgramAnyVersionedProgramIsFetched) {
    SetInstalledPath("C:\\Programs\\gone.exe");
    service.ExtraXml(Report("D:\\Suite\\Lumiran.exe", "0,0,0,1"));
    EXPECT_EQ(link.m_downloads.size(), 1u);
}

TEST_F(NetworkProgramTest, AFetchedProgramIsNotInstalledWithoutConsent) {
    for (const std::optional<std::uint32_t> accept :
         {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{0u},
          std::optional<std::uint32_t>{2u}}) {
        if (accept)
            Accept(*accept);
        Arrive("newer");
        EXPECT_EQ(InstalledPath(), std::nullopt);
        EXPECT_FALSE(fs::exists(C("AppData/Arvelle")));
        EXPECT_TRUE(installed.empty());
    }
    EXPECT_NE(ReadAll(dir.path() / "trace.log").find("not installed (AcceptRemoteModules"),
              std::string::npos);
}

TEST_F(NetworkProgramTest, WithConsentANewerProgramIsInstalledAndNamedInTheSettings) {
    Accept(1);
    Arrive("newer");
    const std::string expected = "C:\\AppData\\Arvelle\\2.0.0.0\\Lumiran.exe";
    EXPECT_EQ(InstalledPath(), expected);
    EXPECT_EQ(installed, std::vector<std::string>{expected});
    EXPECT_TRUE(ReadAll(C("AppData/Arvelle/2.0.0.0/Lumiran.exe")) == ReadAll(TestModule("newer")));
    // Nothing but the program in its folder (no temporary copy left beside it).
    ASSERT_TRUE(fs::is_directory(C("AppData/Arvelle/2.0.0.0")));
    EXPECT_EQ(std::distance(fs::directory_iterator(C("AppData/Arvelle/2.0.0.0")),
                            fs::directory_iterator()),
              1);

    // The same version again, or an older one, changes nothing.
    installed.clear();
    Arrive("accepting");
    Arrive("newer");
    EXPECT_EQ(InstalledPath(), expected);
    EXPECT_TRUE(installed.empty());
}

TEST_F(NetworkProgramTest, AFailedInstallationLeavesTheSettingAsItWas) {
    Accept(1);
    SetInstalledPath("C:\\Programs\\old.exe");
    struct Case {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"target is a folder",
         [&] { fs::create_directories(C("AppData/Arvelle/2.0.0.0/Lumiran.exe/inside")); }},
        {"Arvelle is a file",
         [&] {
             fs::remove_all(C("AppData"));
             fs::create_directories(C("AppData"));
             std::ofstream(C("AppData/Arvelle")) << "not a folder";
         }},
    };
    for (const Case& c : cases) {
        c.spoil();
        Arrive("newer");
        EXPECT_EQ(InstalledPath(), "C:\\Programs\\old.exe") << c.name;
        EXPECT_TRUE(installed.empty()) << c.name;
    }
}

} // namespace
} // namespace pontix::test
