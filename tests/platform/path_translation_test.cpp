#include "platform/path_translation.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

class PathTranslation : public ::testing::Test {
protected:
    PathTranslation()
        : m_table(m_config.path().string(), [] { return std::vector<MountEntry>{}; }) {
        m_table.AddDrive({'C', DriveTargetKind::Folder, "/srv/data", DriveType::Fixed, "", 0});
        m_table.AddDrive(
            {'D', DriveTargetKind::Folder, "/srv/data/usb", DriveType::Removable, "", 0});
        m_table.AddDrive({'R', DriveTargetKind::Folder, "/", DriveType::Fixed, "", 0});
        m_table.AddDrive({'E', DriveTargetKind::SimulatorSocket, "/run/a.sock",
                          DriveType::Removable, "", 1 << 20});
    }

    test::ScratchDir m_config{"cfg"};
    DriveTable m_table;
    PathTranslator m_paths{m_table};
};

TEST_F(PathTranslation, WindowsToNative) {
    const struct {
        const char* windows;
        const char* native;
    } cases[] = {
        {"C:\\", "/srv/data"},
        {"C:", "/srv/data"},
        {"c:\\dir\\file.txt", "/srv/data/dir/file.txt"},
        {"C:/dir/sub/", "/srv/data/dir/sub"},
        {"C:\\dir\\\\double", "/srv/data/dir/double"},
        {"C:\\a\\.\\b\\..\\c", "/srv/data/a/c"},
        {"C:\\..\\..\\etc\\passwd", "/srv/data/etc/passwd"},
        {"C:\\name with spaces\\x y.doc", "/srv/data/name with spaces/x y.doc"},
        {"C:\\a\xEF\x81\x9C"
         "b",
         "/srv/data/a\\b"},
        {"D:\\photo", "/srv/data/usb/photo"},
        {"R:\\etc", "/etc"},
        {"R:\\", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_paths.ToNative(std::string_view(c.windows)), c.native) << c.windows;
}

TEST_F(PathTranslation, NativeToWindowsTakesTheLongestDrive) {
    const struct {
        const char* native;
        const char* windows;
    } cases[] = {
        {"/srv/data", "C:\\"},
        {"/srv/data/dir/file.txt", "C:\\dir\\file.txt"},
        {"/srv/data/usb/photo", "D:\\photo"},
        {"/srv/data/usbstick", "C:\\usbstick"},
        {"/srv/data/a\\b", "C:\\a\xEF\x81\x9C"
                           "b"},
        {"/etc/passwd", "R:\\etc\\passwd"},
        {"/srv/data/x/../usb/y", "D:\\y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_paths.ToWindows(c.native), c.windows) << c.native;
}

TEST_F(PathTranslation, RoundTripsNamesWithSpacesNonAsciiAndBackslash) {
    const std::string names[] = {
        "/srv/data/My Documents/Report 2024.docx",
        "/srv/data/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/\xC3\xA9t\xC3\xA9.txt",
        "/srv/data/back\\slash\\name",
        "/srv/data/usb/\xF0\x9F\x98\x80 smile",
    };
    for (const auto& native : names) {
        auto wide = m_paths.ToWindowsWide(native);
        ASSERT_TRUE(wide) << native;
        EXPECT_EQ(wide->find(u'/'), std::u16string::npos);
        EXPECT_EQ(m_paths.ToNative(std::u16string_view(*wide)), native);
    }
    auto wide = m_paths.ToWindowsWide("/srv/data/back\\slash");
    EXPECT_EQ(*wide, u"C:\\back\xF05Cslash");
}

TEST_F(PathTranslation, FailuresCarryTheirCodes) {
    EXPECT_FALSE(m_paths.ToNative(std::string_view("relative\\path")));
    EXPECT_EQ(LastError(), win32::kInvalidName);
    EXPECT_FALSE(m_paths.ToNative(std::string_view("\\\\server\\share")));
    EXPECT_EQ(LastError(), win32::kInvalidName);
    EXPECT_FALSE(m_paths.ToNative(std::string_view("Q:\\x")));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
    EXPECT_FALSE(m_paths.ToNative(std::string_view("E:\\Open.bin")));
    EXPECT_EQ(LastError(), win32::kNotReady);
    EXPECT_FALSE(m_paths.ToNative(std::string_view("C:\\a\0b", 6)));
    EXPECT_EQ(LastError(), win32::kInvalidName);
    EXPECT_FALSE(m_paths.ToWindows("relative/x"));
    EXPECT_EQ(LastError(), win32::kInvalidParameter);
}

TEST(PathTranslationWithoutRoot, UnmappedNativePathFails) {
    test::ScratchDir config("cfg");
    std::ofstream(config / "drives.ini") << "C = /srv/data\n";
    DriveTable table(config.path().string(), [] { return std::vector<MountEntry>{}; });
    PathTranslator paths(table);
    EXPECT_FALSE(paths.ToWindows("/etc/passwd"));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
    EXPECT_EQ(paths.ToWindows("/srv/data/x"), "C:\\x");
}

// A drive folder with links of every kind next to a folder outside it.
class PathTranslationLinks : public ::testing::Test {
protected:
    PathTranslationLinks()
        : m_table(m_config.path().string(), [] { return std::vector<MountEntry>{}; }) {
        namespace fs = std::filesystem;
        const fs::path c = m_root / "c";
        const fs::path out = m_root / "out";
        fs::create_directories(c / "real");
        fs::create_directories(c / "d");
        fs::create_directories(out);
        std::ofstream(out / "x.txt") << "x";
        std::ofstream(c / "real" / "y.txt") << "y";
        fs::create_directory_symlink(out, c / "out");
        fs::create_directory_symlink("../out", c / "rel-out");
        fs::create_directory_symlink("real", c / "in");
        fs::create_directory_symlink("in", c / "chain");
        fs::create_directory_symlink("out", c / "chain-out");
        fs::create_directory_symlink("real/../../c/real", c / "back");
        fs::create_directory_symlink("..", c / "real" / "up");
        fs::create_symlink(out / "new.txt", c / "dangling-out");
        fs::create_symlink(out / "x.txt", c / "file-out");
        fs::create_symlink("loop-b", c / "loop-a");
        fs::create_symlink("loop-a", c / "loop-b");
        m_table.AddDrive({'C', DriveTargetKind::Folder, c.string(), DriveType::Fixed, "", 0});
        m_table.AddDrive(
            {'D', DriveTargetKind::Folder, (c / "d").string(), DriveType::Fixed, "", 0});
    }

    test::ScratchDir m_config{"cfg"};
    test::ScratchDir m_root{"links"};
    DriveTable m_table;
    PathTranslator m_paths{m_table};
};

TEST_F(PathTranslationLinks, APathThatLeadsOutOfTheDriveThroughALinkIsRefused) {
    const struct {
        const char* windows;
        LeafLink leaf;
        bool allowed;
    } cases[] = {
        {"C:\\", LeafLink::Follow, true},
        {"C:\\out", LeafLink::Follow, false},
        {"C:\\out", LeafLink::Keep, true}, // the link itself
        {"C:\\out\\x.txt", LeafLink::Keep, false},
        {"C:\\rel-out\\x.txt", LeafLink::Keep, false},
        {"C:\\chain-out\\x.txt", LeafLink::Keep, false},
        {"C:\\file-out", LeafLink::Follow, false},
        {"C:\\dangling-out", LeafLink::Follow, false}, // a create would land outside
        {"C:\\dangling-out", LeafLink::Keep, true},
        {"C:\\loop-a\\z", LeafLink::Keep, false},
        {"C:\\real\\up\\..\\x", LeafLink::Follow, true}, // ".." taken in the Windows path
        {"C:\\in\\y.txt", LeafLink::Follow, true},
        {"C:\\chain\\y.txt", LeafLink::Follow, true},
        {"C:\\back\\y.txt", LeafLink::Follow, true},
        {"C:\\in\\up\\real\\y.txt", LeafLink::Follow, true},
        {"C:\\missing\\new.txt", LeafLink::Follow, true},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        const auto native = m_paths.ToNative(std::string_view(c.windows), c.leaf);
        EXPECT_EQ(native.has_value(), c.allowed) << c.windows;
        if (!c.allowed) {
            EXPECT_EQ(LastError(), win32::kAccessDenied) << c.windows;
        }
    }
}

TEST_F(PathTranslationLinks, DriveFoldersAreKnownByWhereTheyReallyAre) {
    const struct {
        const char* windows;
        bool driveFolder;
    } cases[] = {
        {"C:\\", true},      {"C:\\real\\..", true}, {"C:\\d", true},     {"D:\\", true},
        {"C:\\real", false}, {"C:\\in", false},      {"C:\\back", false},
    };
    for (const auto& c : cases) {
        const auto native = m_paths.ToNative(std::string_view(c.windows), LeafLink::Keep);
        ASSERT_TRUE(native) << c.windows;
        EXPECT_EQ(m_paths.IsDriveFolder(*native), c.driveFolder) << c.windows;
    }
}

// The drive's folder is resolved once and kept; what is kept must follow the folder when
// the link that names it is pointed elsewhere, or paths would be judged against the old one.
TEST_F(PathTranslationLinks, ADriveFolderReachedThroughALinkIsJudgedWhereTheLinkPointsNow) {
    namespace fs = std::filesystem;
    const fs::path drive = m_root / "drive";
    fs::create_directory_symlink(m_root / "c", drive);
    m_table.AddDrive({'E', DriveTargetKind::Folder, drive.string(), DriveType::Fixed, "", 0});
    EXPECT_TRUE(m_paths.ToNative(std::string_view("E:\\in\\y.txt")));
    EXPECT_FALSE(m_paths.ToNative(std::string_view("E:\\out\\x.txt")));

    // Now the drive is the outside folder itself: its own files are inside it, and the link
    // "in" of the old folder is no longer on the way.
    fs::remove(drive);
    fs::create_directory_symlink(m_root / "out", drive);
    EXPECT_TRUE(m_paths.ToNative(std::string_view("E:\\x.txt")));
    fs::create_directory_symlink(m_root / "c" / "real", m_root / "out" / "to-c");
    EXPECT_FALSE(m_paths.ToNative(std::string_view("E:\\to-c\\y.txt")));

    // The same folder moved, its link following it, and another folder made under the old
    // name: the folder's links are still judged where the folder now is.
    fs::remove(drive);
    fs::rename(m_root / "out", m_root / "moved");
    fs::create_directory(m_root / "out");
    fs::create_directory_symlink(m_root / "moved", drive);
    EXPECT_TRUE(m_paths.ToNative(std::string_view("E:\\x.txt")));
    EXPECT_FALSE(m_paths.ToNative(std::string_view("E:\\to-c\\y.txt")));
}

// Paths in the same folders are checked again and again while files are written; the folders
// found inside are kept, and must be walked again once one of them is replaced by a link.
TEST_F(PathTranslationLinks, AFolderFoundInsideIsWalkedAgainWhenALinkTakesItsPlace) {
    namespace fs = std::filesystem;
    const fs::path c = m_root / "c";
    fs::create_directories(c / "top" / "sub");
    const struct {
        const char* windows;
        bool allowed;
    } before[] = {{"C:\\top\\sub\\new.txt", true},
                  {"C:\\top\\sub\\new.txt", true},
                  {"C:\\top\\sub\\file-out", true}};
    for (const auto& path : before)
        EXPECT_EQ(m_paths.ToNative(std::string_view(path.windows)).has_value(), path.allowed)
            << path.windows;

    // The last folder becomes a link out of the drive, then a folder above it does.
    fs::remove_all(c / "top" / "sub");
    fs::create_directory_symlink(m_root / "out", c / "top" / "sub");
    EXPECT_FALSE(m_paths.ToNative(std::string_view("C:\\top\\sub\\new.txt")));
    fs::remove(c / "top" / "sub");
    fs::create_directories(c / "top" / "sub");
    EXPECT_TRUE(m_paths.ToNative(std::string_view("C:\\top\\sub\\new.txt")));
    fs::remove_all(c / "top");
    fs::create_directories(m_root / "out" / "sub");
    fs::create_directory_symlink(m_root / "out", c / "top");
    EXPECT_FALSE(m_paths.ToNative(std::string_view("C:\\top\\sub\\new.txt")));

    // A link in the last name is still judged after its folder was kept.
    fs::remove(c / "top");
    fs::create_directories(c / "top" / "sub");
    EXPECT_TRUE(m_paths.ToNative(std::string_view("C:\\top\\sub\\new.txt")));
    fs::create_symlink(m_root / "out" / "x.txt", c / "top" / "sub" / "file-out");
    EXPECT_FALSE(m_paths.ToNative(std::string_view("C:\\top\\sub\\file-out")));
    EXPECT_TRUE(m_paths.ToNative(std::string_view("C:\\top\\sub\\file-out"), LeafLink::Keep));
}

TEST(RealFolderCache, GivesTheFolderWhereItIsNowAfterItsLinkChanged) {
    namespace fs = std::filesystem;
    test::ScratchDir root("real-folder");
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    fs::create_directory_symlink(root / "a", root / "link");
    const RealFolderCache cache;
    const std::string link = (root / "link").string();
    EXPECT_EQ(cache.RealFolder(link), RealPath((root / "a").string()));
    EXPECT_EQ(cache.RealFolder(link), RealPath((root / "a").string()));
    fs::remove(root / "link");
    fs::create_directory_symlink(root / "b", root / "link");
    EXPECT_EQ(cache.RealFolder(link), RealPath((root / "b").string()));
    fs::remove(root / "link");
    EXPECT_EQ(cache.RealFolder(link), "");

    // A folder that is its own real path, later replaced by a link.
    const std::string own = RealPath((root / "a").string());
    EXPECT_EQ(cache.RealFolder(own), own);
    fs::rename(root / "a", root / "a-moved");
    fs::create_directory_symlink(root / "b", root / "a");
    EXPECT_EQ(cache.RealFolder(own), RealPath((root / "b").string()));
}

} // namespace
} // namespace pontix::platform
