#include "platform/file_system.h"
#include "platform/native_file_ops.h"
#include "platform/unix_socket.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace pontix::platform {
namespace {

namespace fs = std::filesystem;

// C: is a scratch folder; every test works through Windows paths.
class FileSystemTest : public ::testing::Test {
protected:
    FileSystemTest() {
        m_table.AddDrive(
            {'C', DriveTargetKind::Folder, m_root.path().string(), DriveType::Fixed, "Data", 0});
        m_table.AddDrive({'E', DriveTargetKind::SimulatorSocket, "/nonexistent.sock",
                          DriveType::Removable, "", 2u << 20});
    }

    void Write(const std::string& relative, const std::string& content) {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) {
        std::ifstream file(m_root / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    test::ScratchDir m_config{"cfg"};
    test::ScratchDir m_root{"c"};
    DriveTable m_table{m_config.path().string(), [] { return std::vector<MountEntry>{}; }};
    FileSystem m_fs{m_table};
};

TEST_F(FileSystemTest, AttributesFollowTypeNameAndMode) {
    Write("file.txt", "x");
    Write(".hidden", "x");
    fs::create_directories(m_root / "dir");
    fs::create_symlink(m_root / "dir", m_root / "dirlink");
    fs::create_symlink(m_root / "file.txt", m_root / "filelink");
    // A socket stands for the special files (fifos, devices, sockets) that show as system.
    uint32_t error = 0;
    UnixSocket socket = UnixSocket::Listen((m_root / "socket").string(), error);
    ASSERT_TRUE(socket.Valid()) << error;
    const struct {
        const char* path;
        uint32_t attributes;
    } cases[] = {
        {"C:\\file.txt", attr::kArchive},
        {"C:\\.hidden", attr::kArchive | attr::kHidden},
        {"C:\\dir", attr::kDirectory},
        {"C:\\dirlink", attr::kDirectory | attr::kReparsePoint},
        {"C:\\filelink", attr::kArchive | attr::kReparsePoint},
        {"C:\\socket", attr::kSystem},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_fs.GetAttributes(c.path), c.attributes) << c.path;
}

TEST_F(FileSystemTest, MissingFileOrFolderGivesTwoOrThree) {
    Write("file.txt", "x");
    const struct {
        const char* path;
        uint32_t error;
    } cases[] = {
        {"C:\\missing.txt", win32::kFileNotFound},
        {"C:\\nofolder\\missing.txt", win32::kPathNotFound},
        {"C:\\file.txt\\below", win32::kPathNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_fs.GetAttributes(c.path), kInvalidFileAttributes);
        EXPECT_EQ(LastError(), c.error) << c.path;
        EXPECT_FALSE(m_fs.OpenFile(c.path, FileAccess::Read, CreateDisposition::OpenExisting));
        EXPECT_EQ(LastError(), c.error) << c.path;
    }
}

TEST_F(FileSystemTest, SettingAttributesChangesModeAndKeepsTheRest) {
    Write("f.txt", "x");
    ASSERT_TRUE(m_fs.SetAttributes("C:\\f.txt", attr::kReadOnly));
    EXPECT_EQ(m_fs.GetAttributes("C:\\f.txt"), attr::kReadOnly | attr::kArchive);
    const fs::perms writeBits =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    EXPECT_EQ(fs::status(m_root / "f.txt").permissions() & writeBits, fs::perms::none);

    // A read-only file refuses writing and deletion until the bit is cleared.
    EXPECT_FALSE(m_fs.OpenFile("C:\\f.txt", FileAccess::Write, CreateDisposition::CreateAlways));
    EXPECT_EQ(LastError(), win32::kAccessDenied);
    EXPECT_FALSE(m_fs.DeleteFile("C:\\f.txt"));
    EXPECT_EQ(LastError(), win32::kAccessDenied);
    ASSERT_TRUE(m_fs.SetAttributes("C:\\f.txt", attr::kNormal));
    EXPECT_EQ(m_fs.GetAttributes("C:\\f.txt"), attr::kArchive);
    EXPECT_TRUE(m_fs.DeleteFile("C:\\f.txt"));

    // Hidden and system cannot be told by the file itself: they live in user.DOSATTRIB.
    Write("g.txt", "x");
    ASSERT_TRUE(m_fs.SetAttributes("C:\\g.txt", attr::kHidden | attr::kSystem));
    if (!native::ReadExtendedAttribute((m_root / "g.txt").string(), "user.DOSATTRIB"))
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(m_fs.GetAttributes("C:\\g.txt"), attr::kHidden | attr::kSystem | attr::kArchive);
    ASSERT_TRUE(m_fs.SetAttributes("C:\\g.txt", 0));
    EXPECT_EQ(m_fs.GetAttributes("C:\\g.txt"), attr::kArchive);
}

TEST_F(FileSystemTest, ForeignDosAttribBlobIsIgnored) {
    Write("s.txt", "x");
    const char blob[] = {0x03, 0x00, 0x04, 0x00};
    if (!native::WriteExtendedAttribute((m_root / "s.txt").string(), "user.DOSATTRIB",
                                        std::string_view(blob, sizeof blob)))
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(m_fs.GetAttributes("C:\\s.txt"), attr::kArchive);
}

TEST_F(FileSystemTest, DispositionsBehaveAsTheirNamesSay) {
    Write("old.txt", "old content");
    EXPECT_FALSE(m_fs.OpenFile("C:\\old.txt", FileAccess::Write, CreateDisposition::CreateNew));
    EXPECT_EQ(LastError(), win32::kFileExists);

    auto always = m_fs.OpenFile("C:\\old.txt", FileAccess::Write, CreateDisposition::CreateAlways);
    ASSERT_TRUE(always);
    EXPECT_EQ(LastError(), win32::kAlreadyExists);
    EXPECT_EQ(always->Size(), 0u);
    always->Close();

    auto fresh = m_fs.OpenFile("C:\\new.txt", FileAccess::Write, CreateDisposition::OpenAlways);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(LastError(), 0u);
    fresh->Close();

    EXPECT_FALSE(
        m_fs.OpenFile("C:\\none.txt", FileAccess::Write, CreateDisposition::TruncateExisting));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(m_fs.OpenFile("C:\\nodir\\x", FileAccess::Write, CreateDisposition::CreateNew));
    EXPECT_EQ(LastError(), win32::kPathNotFound);

    // A folder is not a file, even for root (who may read any folder).
    fs::create_directories(m_root / "dir");
    EXPECT_FALSE(m_fs.OpenFile("C:\\dir", FileAccess::Read, CreateDisposition::OpenExisting));
    EXPECT_EQ(LastError(), win32::kAccessDenied);
    EXPECT_FALSE(m_fs.OpenFile("C:\\dir", FileAccess::Write, CreateDisposition::OpenAlways));
    EXPECT_EQ(LastError(), win32::kAccessDenied);
}

TEST_F(FileSystemTest, ReadWriteSeekTruncateWithLargeOffsets) {
    auto file = m_fs.OpenFile("C:\\big.bin", FileAccess::ReadWrite, CreateDisposition::CreateNew);
    ASSERT_TRUE(file);
    const uint64_t far = (5ull << 30) + 7; // beyond 4 GiB, sparse
    uint64_t position = 0;
    ASSERT_TRUE(file->Seek(static_cast<int64_t>(far), SeekOrigin::Begin, &position));
    EXPECT_EQ(position, far);
    ASSERT_TRUE(file->Write("tail", 4));
    EXPECT_EQ(file->Size(), far + 4);
    ASSERT_TRUE(file->Seek(-4, SeekOrigin::End, &position));
    char buffer[16] = {};
    size_t done = 0;
    ASSERT_TRUE(file->Read(buffer, sizeof buffer, done));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buffer, 4), "tail");
    EXPECT_TRUE(file->Flush());
    EXPECT_FALSE(file->Seek(-100, SeekOrigin::Begin));
    EXPECT_EQ(LastError(), win32::kInvalidParameter);
    EXPECT_TRUE(file->Close());
    EXPECT_FALSE(file->Write("x", 1));
    EXPECT_EQ(LastError(), win32::kInvalidHandle);
}

TEST(File, FullDiskGives112) {
    auto full = File::Open("/dev/full", FileAccess::Write, CreateDisposition::OpenExisting);
    if (!full)
        GTEST_SKIP() << "/dev/full is not available";
    size_t done = 1;
    EXPECT_FALSE(full->Write("data", 4, done));
    EXPECT_EQ(LastError(), win32::kDiskFull);
    EXPECT_EQ(done, 0u);
}

TEST(File, ReadOnlyFileSystemGives19) {
    // /proc/sys is writable for root in many containers; /sys/kernel is usually read-only
    // for new files.
    auto file =
        File::Open("/sys/pontix-test-file", FileAccess::Write, CreateDisposition::CreateNew);
    if (file || LastError() != win32::kWriteProtect)
        GTEST_SKIP() << "no read-only file system to write to here";
    EXPECT_EQ(SystemErrorText(LastError()), SystemErrorText(19));
}

TEST_F(FileSystemTest, FolderOperationsReportTheirErrors) {
    EXPECT_TRUE(m_fs.CreateFolder("C:\\a"));
    EXPECT_FALSE(m_fs.CreateFolder("C:\\a"));
    EXPECT_EQ(LastError(), win32::kAlreadyExists);
    EXPECT_FALSE(m_fs.CreateFolder("C:\\x\\y"));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
    Write("a/f.txt", "x");
    EXPECT_FALSE(m_fs.RemoveFolder("C:\\a"));
    EXPECT_EQ(LastError(), win32::kDirNotEmpty);
    EXPECT_FALSE(m_fs.RemoveFolder("C:\\a\\f.txt"));
    EXPECT_EQ(LastError(), win32::kDirectory);
    EXPECT_FALSE(m_fs.DeleteFile("C:\\a"));
    EXPECT_EQ(LastError(), win32::kAccessDenied);
    EXPECT_TRUE(m_fs.DeleteFile("C:\\a\\f.txt"));
    EXPECT_FALSE(m_fs.DeleteFile("C:\\a\\f.txt"));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_TRUE(m_fs.RemoveFolder("C:\\a"));
    EXPECT_FALSE(m_fs.RemoveFolder("C:\\a"));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
}

TEST_F(FileSystemTest, ADrivesFolderIsNeverRemovedEvenWhenEmpty) {
    fs::create_directories(m_root / "nested");
    fs::create_directories(m_root / "plain");
    m_table.AddDrive(
        {'D', DriveTargetKind::Folder, (m_root / "nested").string(), DriveType::Fixed, "", 0});
    for (const char* path : {"C:\\nested", "D:\\", "C:\\plain\\..\\nested"}) {
        EXPECT_FALSE(m_fs.RemoveFolder(path)) << path;
        EXPECT_EQ(LastError(), win32::kAccessDenied) << path;
    }
    EXPECT_TRUE(fs::is_directory(m_root / "nested"));
    EXPECT_TRUE(m_fs.RemoveFolder("C:\\plain"));
    EXPECT_FALSE(fs::exists(m_root / "plain"));
}

TEST_F(FileSystemTest, MoveRefusesToReplaceUnlessAsked) {
    Write("from.txt", "from");
    Write("to.txt", "to");
    EXPECT_FALSE(m_fs.Move("C:\\from.txt", "C:\\to.txt"));
    EXPECT_EQ(LastError(), win32::kAlreadyExists);
    EXPECT_EQ(Read("to.txt"), "to");
    EXPECT_TRUE(m_fs.Move("C:\\from.txt", "C:\\to.txt", true));
    EXPECT_EQ(Read("to.txt"), "from");
    EXPECT_FALSE(m_fs.Move("C:\\from.txt", "C:\\other.txt"));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(m_fs.Move("C:\\to.txt", "C:\\nodir\\x.txt"));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
    EXPECT_TRUE(m_fs.Move(u"C:\\to.txt", u"C:\\\x65E5\x672C.txt"));
    EXPECT_EQ(Read("\xE6\x97\xA5\xE6\x9C\xAC.txt"), "from");
}

TEST_F(FileSystemTest, TimesAreSetAndReadBack) {
    Write("t.txt", "x");
    const FileTime access = FileTimeFromUnix(1000000000, 123456700);
    const FileTime write = FileTimeFromUnix(1100000000, 500);
    ASSERT_TRUE(m_fs.SetTimes("C:\\t.txt", nullptr, &access, &write));
    auto info = m_fs.GetInfo("C:\\t.txt");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lastAccess, access);
    EXPECT_EQ(info->lastWrite, write);
    EXPECT_NE(info->creation, 0u);
    EXPECT_EQ(info->size, 1u);

    const FileTime later = FileTimeFromUnix(1200000000);
    ASSERT_TRUE(m_fs.SetTimes("C:\\t.txt", nullptr, nullptr, &later));
    info = m_fs.GetInfo("C:\\t.txt");
    EXPECT_EQ(info->lastAccess, access);
    EXPECT_EQ(info->lastWrite, later);

    auto file = m_fs.OpenFile("C:\\t.txt", FileAccess::Write, CreateDisposition::OpenExisting);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->SetTimes(nullptr, nullptr, &write));
    EXPECT_EQ(file->Info()->lastWrite, write);
    EXPECT_FALSE(m_fs.SetTimes("C:\\none.txt", nullptr, nullptr, &write));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
}

TEST_F(FileSystemTest, FindListsNamesSizesAndTimes) {
    Write("b.TXT", "12345");
    Write("a.txt", "1");
    Write("c.doc", "");
    Write("name with spaces.txt", "");
    Write("sub/inner.txt", "");
    Write("back\\slash.txt", "");
    std::map<std::string, FindData> seen;
    auto find = m_fs.FindFirst("C:\\*.*");
    ASSERT_TRUE(find);
    FindData data;
    while (find->Next(data))
        seen[data.name] = data;
    EXPECT_EQ(LastError(), win32::kNoMoreFiles);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen["b.TXT"].info.size, 5u);
    EXPECT_EQ(seen["sub"].info.attributes, attr::kDirectory);
    // A backslash in a native name is no separator in the Windows form.
    EXPECT_EQ(seen["back\xEF\x81\x9Cslash.txt"].WideName(), u"back\xF05Cslash.txt");
    EXPECT_NE(seen["a.txt"].info.lastWrite, 0u);

    std::set<std::string> txt;
    auto filtered = m_fs.FindFirst("C:\\*.txt");
    ASSERT_TRUE(filtered);
    while (filtered->Next(data))
        txt.insert(data.name);
    EXPECT_EQ(txt, (std::set<std::string>{"a.txt", "b.TXT", "name with spaces.txt",
                                          "back\xEF\x81\x9Cslash.txt"}));

    auto single = m_fs.FindFirst(u"C:\\back\xF05Cslash.txt");
    ASSERT_TRUE(single);
    ASSERT_TRUE(single->Next(data));
    EXPECT_EQ(data.name, "back\xEF\x81\x9Cslash.txt");
    EXPECT_FALSE(single->Next(data));
}

TEST_F(FileSystemTest, FindFailuresGiveTwoAndThree) {
    fs::create_directories(m_root / "empty");
    Write("file.txt", "x");
    EXPECT_FALSE(m_fs.FindFirst("C:\\empty\\*.*"));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(m_fs.FindFirst("C:\\*.none"));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(m_fs.FindFirst("C:\\missing\\*.*"));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
    EXPECT_FALSE(m_fs.FindFirst("C:\\file.txt\\*.*"));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
}

TEST(Wildcard, MatchesAsTheOldSystemDoes) {
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "noextension", true}, {"*", "x.y.z", true},     {"*.TXT", "a.txt", true},
        {"a?c", "abc", true},         {"a?c", "ac", false},     {"*.txt", "a.txt.bak", false},
        {"a*b*c", "aXbYc", true},     {"a*b*c", "aXbY", false}, {"file", "FILE", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FileSystemTest, VolumeInformationAndSpace) {
    auto space = m_fs.GetFreeSpace("C:\\");
    ASSERT_TRUE(space);
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->freeToCaller, space->totalFree);
    EXPECT_EQ(space->totalClusters * space->sectorsPerCluster * space->bytesPerSector,
              space->total);
    auto volume = m_fs.GetVolumeInformation("C:\\");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->label, "Data");
    EXPECT_FALSE(volume->fileSystemName.empty());
    EXPECT_EQ(volume->flags & volume_flags::kReadOnlyVolume, 0u);
    EXPECT_EQ(m_fs.CanHoldLargeFiles("C:\\"), FileSystemHoldsLargeFiles(volume->fileSystemName));

    auto device = m_fs.GetFreeSpace("E:\\");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->total, 2u << 20);
    EXPECT_EQ(device->freeToCaller, 0u);
    EXPECT_FALSE(m_fs.GetFreeSpace("Q:\\"));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
}

TEST(VolumeNames, OnlyFatFailsTheLargeFileTest) {
    const struct {
        const char* linux;
        const char* windows;
        bool large;
    } cases[] = {{"vfat", "FAT32", false}, {"msdos", "FAT", false}, {"exfat", "EXFAT", true},
                 {"ntfs3", "NTFS", true},  {"ext4", "EXT4", true},  {"btrfs", "BTRFS", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsFileSystemName(c.linux), c.windows);
        EXPECT_EQ(FileSystemHoldsLargeFiles(c.windows), c.large) << c.linux;
    }
    EXPECT_FALSE(FileSystemHoldsLargeFiles("FAT16"));
}

} // namespace
} // namespace pontix::platform
