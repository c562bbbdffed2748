#include "platform/native_file_ops.h"
#include "platform/process.h"
#include "platform/trash.h"
#include "platform/win32_error.h"
#include "scoped_env.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Trash, FilesAndFoldersGoToTheHomeTrashWithARecord) {
    test::ScratchDir data("xdgdata");
    test::ScratchDir files("files");
    test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    std::ofstream(files / "my file.txt") << "content";
    fs::create_directories(files / "folder/inner");

    std::string used;
    ASSERT_TRUE(MoveToTrash((files / "my file.txt").string(), &used));
    EXPECT_EQ(used, (data / "Trash").string());
    EXPECT_FALSE(fs::exists(files / "my file.txt"));
    EXPECT_EQ(ReadAll(data / "Trash/files/my file.txt"), "content");
    const std::string info = ReadAll(data / "Trash/info/my file.txt.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    EXPECT_NE(info.find("my%20file.txt\n"), std::string::npos);
    EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos);

    ASSERT_TRUE(MoveToTrash((files / "folder").string()));
    EXPECT_TRUE(fs::is_directory(data / "Trash/files/folder/inner"));
}

TEST(Trash, SameNameTwiceGetsASecondName) {
    test::ScratchDir data("xdgdata");
    test::ScratchDir files("files");
    test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    for (const char* content : {"first", "second"}) {
        std::ofstream(files / "a.txt") << content;
        ASSERT_TRUE(MoveToTrash((files / "a.txt").string()));
    }
    EXPECT_EQ(ReadAll(data / "Trash/files/a.txt"), "first");
    EXPECT_EQ(ReadAll(data / "Trash/files/a.txt.2"), "second");
    EXPECT_TRUE(fs::exists(data / "Trash/info/a.txt.2.trashinfo"));
}

TEST(Trash, MissingPathsFailAndLeaveNoRecord) {
    test::ScratchDir data("xdgdata");
    test::ScratchDir files("files");
    test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    EXPECT_FALSE(MoveToTrash((files / "none.txt").string()));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(MoveToTrash((files / "no/none.txt").string()));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
    EXPECT_FALSE(MoveToTrash("relative.txt"));
    EXPECT_EQ(LastError(), win32::kInvalidParameter);
    EXPECT_TRUE(!fs::exists(data / "Trash/info") || fs::is_empty(data / "Trash/info"));
}

TEST(Trash, WhereNoTrashCanBeMadeTheItemIsDeletedForGoodWithoutFollowingLinks) {
    test::ScratchDir data("xdgdata");
    test::ScratchDir files("files");
    std::ofstream(data / "a file") << "the trash would have to be made below this";
    test::ScopedEnv xdg("XDG_DATA_HOME", (data / "a file" / "data").string());
    fs::create_directories(files / "folder/inner");
    fs::create_directories(files / "kept");
    std::ofstream(files / "kept/precious.txt") << "stays";
    std::ofstream(files / "folder/inner/file.txt") << "goes";
    fs::create_directory_symlink(files / "kept", files / "folder/inner/link");

    EXPECT_FALSE(MoveToTrash((files / "folder").string()));
    EXPECT_TRUE(fs::exists(files / "folder/inner/file.txt"));
    EXPECT_EQ(MoveToTrashOrDelete((files / "folder").string()), TrashOutcome::Deleted);
    EXPECT_FALSE(fs::exists(files / "folder"));
    EXPECT_EQ(ReadAll(files / "kept/precious.txt"), "stays");
    EXPECT_FALSE(MoveToTrashOrDelete((files / "folder").string()));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
}

TEST(Trash, AnotherFileSystemUsesItsOwnTrash) {
    test::ScratchDir data("xdgdata");
    const fs::path file =
        fs::path("/dev/shm") / ("pontix-trash-test-" + std::to_string(CurrentProcessId()));
    if (native::OnSameFileSystem("/dev/shm", data.path().string()).value_or(true) ||
        !(std::ofstream(file) << "x"))
        GTEST_SKIP() << "no second writable file system";
    test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    std::string used;
    const bool moved = MoveToTrash(file.string(), &used);
    const std::string expected = "/dev/shm/.Trash-" + std::to_string(CurrentUserId());
    const std::string info =
        ReadAll(fs::path(used) / "info" / (file.filename().string() + ".trashinfo"));
    // Clean up before judging: this folder is shared with the machine.
    std::error_code ec;
    fs::remove(fs::path(used) / "files" / file.filename(), ec);
    fs::remove(fs::path(used) / "info" / (file.filename().string() + ".trashinfo"), ec);
    fs::remove(file, ec);
    for (const char* sub : {"files", "info", ""})
        fs::remove(fs::path(used) / sub, ec); // only when empty: never others' trash
    ASSERT_TRUE(moved);
    EXPECT_EQ(used, expected);
    EXPECT_NE(info.find("\nPath=" + file.filename().string() + "\n"), std::string::npos);
}

} // namespace
} // namespace pontix::platform
