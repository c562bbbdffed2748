#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/win32_error.h"
#include "scoped_env.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

using test::ScopedEnv;
using test::ScratchDir;

TEST(Environment, SetGetAndUnset) {
    EXPECT_TRUE(SetEnv("PONTIX_TEST_VALUE", "a b=c"));
    EXPECT_EQ(GetEnv("PONTIX_TEST_VALUE"), "a b=c");
    EXPECT_TRUE(SetEnv("PONTIX_TEST_VALUE", ""));
    EXPECT_EQ(GetEnv("PONTIX_TEST_VALUE"), "");
    EXPECT_FALSE(GetNonEmptyEnv("PONTIX_TEST_VALUE"));
    EXPECT_TRUE(UnsetEnv("PONTIX_TEST_VALUE"));
    EXPECT_FALSE(GetEnv("PONTIX_TEST_VALUE"));
}

TEST(Environment, InvalidNamesAreRefused) {
    EXPECT_FALSE(SetEnv("A=B", "x"));
    EXPECT_EQ(LastError(), win32::kInvalidParameter);
    EXPECT_FALSE(SetEnv("", "x"));
    EXPECT_FALSE(GetEnv(""));
}

TEST(Folders, ConfigFolderFollowsTheVariablesInOrder) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv pontix("PONTIX_HOME", "/srv/pontix/");
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(ConfigFolder(), "/srv/pontix");
    }
    ScopedEnv pontix("PONTIX_HOME", std::nullopt);
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(ConfigFolder(), "/xdg/pontix");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(ConfigFolder(), "/home/someone/.config/pontix");
}

TEST(Folders, RuntimeFolderIsCreatedPrivate) {
    ScratchDir dir("runtime");
    ScopedEnv runtime("PONTIX_RUNTIME_DIR", (dir / "a/b/run").string());
    auto path = RuntimeFolder();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (dir / "a/b/run").string());
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(*path).permissions() & fs::perms::all, fs::perms::owner_all);

    // A folder left open to others is closed again.
    fs::permissions(*path, fs::perms::all);
    ASSERT_TRUE(RuntimeFolder());
    EXPECT_EQ(fs::status(*path).permissions() & fs::perms::all, fs::perms::owner_all);

    auto pipes = RuntimeSubfolder("pipe");
    ASSERT_TRUE(pipes);
    EXPECT_EQ(*pipes, *path + "/pipe");
    EXPECT_FALSE(RuntimeSubfolder("../escape"));
    EXPECT_EQ(LastError(), win32::kInvalidName);
}

TEST(Folders, RuntimeFolderFallsBackToXdgThenTmp) {
    ScratchDir dir("xdgrun");
    ScopedEnv runtime("PONTIX_RUNTIME_DIR", std::nullopt);
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", dir.path().string());
        EXPECT_EQ(RuntimeFolder(), (dir / "pontix").string());
    }
    ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(RuntimeFolder(), "/tmp/pontix-" + std::to_string(CurrentUserId()));
}

TEST(Folders, RuntimeFolderThatIsNotAFolderIsRefused) {
    ScratchDir dir("runfile");
    std::ofstream(dir / "file") << "x";
    ScopedEnv runtime("PONTIX_RUNTIME_DIR", (dir / "file").string());
    EXPECT_FALSE(RuntimeFolder());
    ScopedEnv below("PONTIX_RUNTIME_DIR", (dir / "file/run").string());
    EXPECT_FALSE(RuntimeFolder());
    EXPECT_EQ(LastError(), win32::kPathNotFound);
}

TEST(Folders, CreateFolderPathMakesParentsAndReportsFiles) {
    ScratchDir dir("mkdir");
    EXPECT_TRUE(CreateFolderPath((dir / "x/y/z/").string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y/z"));
    EXPECT_TRUE(CreateFolderPath((dir / "x/y").string()));
    std::ofstream(dir / "f") << "x";
    EXPECT_FALSE(CreateFolderPath((dir / "f").string()));
    EXPECT_EQ(LastError(), win32::kAlreadyExists);
    EXPECT_FALSE(CreateFolderPath((dir / "f/g").string()));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
}

TEST(Folders, ProgramFolderIsTheFolderOfThisTestBinary) {
    const std::string path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(ProgramFolder(), std::filesystem::path(path).parent_path().string());
}

TEST(Folders, TempFolderHonoursTmpdir) {
    {
        ScopedEnv tmp("TMPDIR", "/var/tmp/");
        EXPECT_EQ(TempFolder(), "/var/tmp");
    }
    ScopedEnv tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(TempFolder(), "/tmp");
}

TEST(Folders, SpecialFoldersComeFromUserDirs) {
    ScratchDir dir("userdirs");
    ScopedEnv home("HOME", (dir / "home").string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "cfg").string());
    std::filesystem::create_directories(dir / "cfg");
    std::ofstream(dir / "cfg/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                 "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                 "XDG_MUSIC_DIR=\"/srv/music/\"\n"
                                                 "XDG_VIDEOS_DIR=\"relative/not/allowed\"\n";
    const std::string h = (dir / "home").string();
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Desktop), h + "/Schreibtisch");
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Music), "/srv/music");
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Videos), h + "/Videos");
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Documents), h + "/Documents");
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Pictures), h + "/Pictures");
    EXPECT_FALSE(std::filesystem::exists(h + "/Downloads"));
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::Downloads, true), h + "/Downloads");
    EXPECT_TRUE(std::filesystem::is_directory(h + "/Downloads"));
}

} // namespace
} // namespace pontix::platform
