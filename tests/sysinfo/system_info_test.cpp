#include "support/scratch_dir.h"
#include "sysinfo/system_info.h"
#include "xml/xml_message.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pontix {
namespace {

class FixedDesktop : public DesktopSettings {
public:
    DesktopAppearance Read() const override { return m_appearance; }
    DesktopAppearance m_appearance;
};

class SystemInfoTest : public ::testing::Test {
protected:
    SystemInfoTest()
        : m_drives(m_config.path().string(), [] { return std::vector<platform::MountEntry>{}; }),
          m_files(m_drives), m_composer(m_trace, m_files, m_desktop, 8, FileFolder()) {
        std::filesystem::create_directories(m_c.path() / "run");
        std::filesystem::create_directories(m_d.path() / "Desktop");
        AddDrive('A', m_other.path(), platform::DriveType::Removable, "");
        AddDrive('C', m_c.path(), platform::DriveType::Fixed, "");
        AddDrive('D', m_d.path(), platform::DriveType::Fixed, "Daten \xc3\xa4");
        AddDrive('N', m_other.path(), platform::DriveType::Remote, "Share");
    }

    std::string FileFolder() const { return (m_c.path() / "run").string(); }
    void AddDrive(char letter, const std::filesystem::path& folder, platform::DriveType type,
                  const std::string& label) {
        platform::DriveEntry entry;
        entry.letter = letter;
        entry.target = folder.string();
        entry.type = type;
        entry.label = label;
        m_drives.AddDrive(entry);
    }

    test::ScratchDir m_config{"sysinfo-config"};
    test::ScratchDir m_c{"sysinfo-c"};
    test::ScratchDir m_d{"sysinfo-d"};
    test::ScratchDir m_other{"sysinfo-other"};
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    Trace m_trace;
    FixedDesktop m_desktop;
    SystemInfoComposer m_composer;
};

TEST_F(SystemInfoTest, HeadlessMachineWithoutPathsGivesDrivesColourNameAndGenerationOnly) {
    CXMLMsg message;
    ASSERT_TRUE(message.Load(m_composer.Compose("", "", true)));
    for (const char* absent : {"NP_Misc_Wallpaper_Path", "NP_Misc_Wallpaper_Path_Unicode",
                               "NP_Misc_Wallpaper_Hash_Data", "NP_Misc_Desktop_FreeSpace",
                               "NP_Misc_Desktop_FreeSpace_Number", "NP_Misc_MyDoc_FreeSpace"})
        EXPECT_EQ(message.GetXML().find(std::string("<") + absent + ">"), std::string::npos)
            << absent;
    // No desktop colour to read: black, as a Windows desktop without one shows.
    for (const char* colour :
         {"NP_Misc_Desktop_Background_Color_Red", "NP_Misc_Desktop_Background_Color_Green",
          "NP_Misc_Desktop_Background_Color_Blue"})
        EXPECT_EQ(message.GetValue(colour), "0") << colour;
    EXPECT_EQ(message.GetValue("NP_Misc_Remote_ComputerOSVersion"), "W8");
    EXPECT_FALSE(message.GetValue("NP_Misc_Remote_ComputerName").empty());

    // Floppy letters and network drives never appear; labels travel as UTF-16 hex.
    CXMLMsg drives;
    ASSERT_TRUE(message.GetSubMsg("NP_Misc_Drive_ListMRS", drives));
    ASSERT_EQ(drives.ResetLines(), 2);
    EXPECT_EQ(drives.GetValue("NP_Misc_Driver_Letter"), "C:\\");
    EXPECT_EQ(drives.GetValue("NP_Misc_Drive_Label_Hex"), "");
    EXPECT_NE(drives.GetValue("NP_Misc_Drive_TotalSpace_Number"), "0");
    drives.NextLine();
    EXPECT_EQ(drives.GetValue("NP_Misc_Driver_Letter"), "D:\\");
    EXPECT_EQ(drives.GetValue("NP_Misc_Drive_Label_Hex"), "44006100740065006E002000E400");
}

TEST_F(SystemInfoTest, WallpaperColourAndFreeSpaceWhenTheyExist) {
    const auto wallpaper = m_d.path() / "Desktop" / "sea.jpg";
    std::ofstream(wallpaper, std::ios::binary) << "abc";
    m_desktop.m_appearance.m_wallpaperPath = wallpaper.string();
    m_desktop.m_appearance.m_backgroundColour = 0x0A141Eu;

    CXMLMsg message;
    ASSERT_TRUE(message.Load(m_composer.Compose("D:\\Desktop", "C:\\", true)));
    EXPECT_EQ(message.GetValue("NP_Misc_Wallpaper_Path"), "D:\\Desktop\\sea.jpg");
    EXPECT_EQ(message.GetValue("NP_Misc_Wallpaper_Path_Unicode"),
              "44003A005C004400650073006B0074006F0070005C007300650061002E006A0070006700");
    EXPECT_EQ(message.GetValue("NP_Misc_Wallpaper_Hash_Data"),
              "ba 78 16 bf 8f 01 cf ea 41 41 40 de 5d ae 22 23 b0 03 61 a3 96 17 7a 9c b4 10 ff "
              "61 f2 00 15 ad ");
    EXPECT_EQ(message.GetValue("NP_Misc_Desktop_Background_Color_Red"), "30");
    EXPECT_EQ(message.GetValue("NP_Misc_Desktop_Background_Color_Green"), "20");
    EXPECT_EQ(message.GetValue("NP_Misc_Desktop_Background_Color_Blue"), "10");
    EXPECT_FALSE(message.GetValue("NP_Misc_Desktop_FreeSpace").empty());
    EXPECT_NE(message.GetValue("NP_Misc_MyDoc_FreeSpace_Number"), "");

    // A wallpaper setting that names no file is no wallpaper.
    std::filesystem::remove(wallpaper);
    ASSERT_TRUE(message.Load(m_composer.Compose("", "", true)));
    EXPECT_EQ(message.GetValue("NP_Misc_Wallpaper_Path"), "");
    EXPECT_EQ(message.GetValue("NP_Misc_Wallpaper_Hash_Data"), "");
    EXPECT_EQ(message.GetValue("NP_Misc_Desktop_Background_Color_Red"), "30");
}

TEST_F(SystemInfoTest, FileIsReplacedEvenWhenMarkedReadOnlyAndHidden) {
    EXPECT_EQ(m_composer.SystemInfoFilePath(), "C:\\run\\GSMiscInfo.dat");
    const auto native = m_c.path() / "run" / "GSMiscInfo.dat";
    std::ofstream(native) << "stale";
    ASSERT_TRUE(m_files.SetAttributes("C:\\run\\GSMiscInfo.dat",
                                      platform::attr::kReadOnly | platform::attr::kHidden));

    EXPECT_EQ(m_composer.Compose("", "", false), "C:\\run\\GSMiscInfo.dat");
    CXMLMsg written;
    ASSERT_TRUE(written.LoadFile(native.string()));
    EXPECT_EQ(written.GetValue("NP_Misc_Remote_ComputerOSVersion"), "W8");
    EXPECT_EQ(m_composer.Compose("", "", false), "C:\\run\\GSMiscInfo.dat");
    ASSERT_TRUE(written.LoadFile(native.string()));
}

TEST_F(SystemInfoTest, FileFolderOutsideEveryDriveFallsBackToDriveC) {
    SystemInfoComposer outside(m_trace, m_files, m_desktop, 8,
                               (m_config.path() / "elsewhere").string());
    EXPECT_EQ(outside.SystemInfoFilePath(), "C:\\GSMiscInfo.dat");
}

} // namespace
} // namespace pontix
