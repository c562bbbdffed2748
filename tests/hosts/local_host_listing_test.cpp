#include "local_host_fixture.h"
#include "platform/file_times.h"

#include <gmock/gmock.h>

namespace pontix::test {
namespace {

using ::testing::ElementsAre;

class LocalListing : public LocalHostFixture {
protected:
    std::vector<std::string> ListedNames(const std::string& folder) {
        FileList list = m_host->GetFileList(folder, Wide(folder), true);
        EXPECT_EQ(list.m_outcome, ListOutcome::Listed);
        std::vector<std::string> names;
        for (const auto& item : list.m_items)
            names.push_back(item.m_name);
        return names;
    }
};

TEST_F(LocalListing, FoldersFirstThenFilesEachByUpperCasedName) {
    for (const char* name : {"b", "A", "c"})
        MakeFile('C', std::string("list/") + name, 1);
    for (const char* name : {"Z", "y"})
        std::filesystem::create_directories(Native('C', std::string("list/") + name));
    EXPECT_THAT(ListedNames("C:\\list"), ElementsAre("y", "Z", "A", "b", "c"));
    // Byte order of the upper-cased names: "_" (0x5F) sorts after the letters, digits before.
    for (const char* name : {"_x", "9", "B2", "b1"})
        MakeFile('C', std::string("order/") + name, 1);
    EXPECT_THAT(ListedNames("C:\\order\\"), ElementsAre("9", "b1", "B2", "_x"));
}

TEST_F(LocalListing, ItemsCarryTheirFacts) {
    MakeFile('C', "facts/data.bin", 1536);
    std::filesystem::create_directories(Native('C', "facts/sub"));
    std::filesystem::create_symlink(Native('C', "facts/data.bin"), Native('C', "facts/link"));
    const auto write = std::filesystem::last_write_time(Native('C', "facts/data.bin"));

    FileList list = m_host->GetFileList("C:\\facts", u"C:\\facts", false);
    ASSERT_EQ(list.m_items.size(), 3u);
    const CFileItem& folder = list.m_items[0];
    EXPECT_EQ(folder.m_name, "sub");
    EXPECT_TRUE(folder.m_isFolder);
    const CFileItem& file = list.m_items[1];
    EXPECT_EQ(file.m_name, "data.bin");
    EXPECT_EQ(file.m_wideName, u"data.bin");
    EXPECT_EQ(file.WideNameLength(), 16);
    EXPECT_FALSE(file.m_isFolder);
    EXPECT_EQ(file.m_size, 1536u);
    EXPECT_EQ(file.m_sizeText, "1.500 KB");
    EXPECT_EQ(file.m_timeForm, ItemTimeForm::UnixSeconds);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::file_clock::to_sys(write).time_since_epoch())
                             .count();
    EXPECT_EQ(file.m_lastWrite, seconds);
    EXPECT_FALSE(file.m_writeTimeText.empty());
    EXPECT_TRUE(list.m_items[2].m_isReparsePoint);
}

TEST_F(LocalListing, EmptyMissingAndUnreadableFolders) {
    std::filesystem::create_directories(Native('C', "empty"));
    FileList empty = m_host->GetFileList("C:\\empty", u"C:\\empty", true);
    EXPECT_EQ(empty.m_outcome, ListOutcome::Listed);
    EXPECT_TRUE(empty.m_items.empty());

    FileList missing = m_host->GetFileList("C:\\missing", u"C:\\missing", false);
    EXPECT_EQ(missing.m_outcome, ListOutcome::Failed);
    EXPECT_TRUE(m_ui->Questions().empty());

    // With the show-errors flag the reason is shown, titled "Error".
    FileList shown = m_host->GetFileList("C:\\missing", u"C:\\missing", true);
    EXPECT_EQ(shown.m_outcome, ListOutcome::Failed);
    auto boxes = Asked(HeadlessInteraction::Asked::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_caption, "Error");
    EXPECT_EQ(boxes[0].m_text.rfind(" C:\\missing\\ : ", 0), 0u) << boxes[0].m_text;
}

TEST_F(LocalListing, DriveListShowsPresentDrivesWithSizes) {
    std::vector<CDriveItem> drives = m_host->GetDriveList();
    std::vector<std::string> names;
    for (const auto& drive : drives)
        names.push_back(drive.m_name);
    EXPECT_THAT(names, ElementsAre("C:", "D:", "R:"));
    EXPECT_EQ(drives[0].m_driveType, 3u);
    EXPECT_EQ(drives[0].m_wideName, u"C:");
    EXPECT_FALSE(drives[0].m_totalSize.empty());
    EXPECT_FALSE(drives[0].m_freeSize.empty());
}

TEST_F(LocalListing, DrivesMappedToTheOtherComputerAreLeftOut) {
    m_registry->CreateKey(RegistryHive::LocalMachine, "Software\\Brelloc");
    m_registry->WriteText(RegistryHive::LocalMachine, "Software\\Brelloc", "NetMappingList",
                          "<NetMap><DriveMapList><Entry><LocalMapDrive>d:</LocalMapDrive></Entry>"
                          "<Entry><LocalMapDrive>X</LocalMapDrive></Entry></DriveMapList>"
                          "</NetMap>");
    const struct {
        const char* drive;
        bool mapped;
    } cases[] = {{"D:\\", true}, {"d:\\", true}, {"C:\\", false}, {"X:\\", false}};
    for (const auto& c : cases)
        EXPECT_EQ(m_host->CheckIfThisIsRemoteShareMountDrive(c.drive), c.mapped) << c.drive;

    std::vector<std::string> names;
    for (const auto& drive : m_host->GetDriveList())
        names.push_back(drive.m_name);
    EXPECT_THAT(names, ElementsAre("C:", "R:"));
}

TEST_F(LocalListing, MalformedOrMissingMappingListMapsNothing) {
    EXPECT_FALSE(m_host->CheckIfThisIsRemoteShareMountDrive("D:\\"));
    m_registry->CreateKey(RegistryHive::LocalMachine, "Software\\Brelloc");
    for (const char* value : {"not xml", "<a/>", "<DriveMapList><Entry></Entry></DriveMapList>"}) {
        m_registry->WriteText(RegistryHive::LocalMachine, "Software\\Brelloc", "NetMappingList",
                              value);
        EXPECT_FALSE(m_host->CheckIfThisIsRemoteShareMountDrive("D:\\")) << value;
    }
}

} // namespace
} // namespace pontix::test
