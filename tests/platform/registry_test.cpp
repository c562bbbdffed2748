#include "child_test.h"
#include "platform/registry.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace pontix::platform {
namespace {

class RegistryTest : public ::testing::Test {
protected:
    std::string HiveText(Hive hive) {
        std::ifstream file(m_registry.HiveFile(hive));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    test::ScratchDir m_config{"reg"};
    Registry m_registry{m_config.path().string()};
};

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
    auto key = m_registry.OpenKey(Hive::CurrentUser, "Software\\Pontix\\6611\\Pontix", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteText("LastFolderAccessHex", "43003A005C00"));
    ASSERT_TRUE(key->WriteDword("ReadOnlyFlag", 10));
    ASSERT_TRUE(key->WriteText("Odd \"quoted\" name", "line1\r\nline2 \\ \"q\""));
    ASSERT_TRUE(key->WriteText("", "default"));

    // A second object reads what the first wrote, through the file.
    Registry other(m_config.path().string());
    auto again = other.OpenKey(Hive::CurrentUser, "software\\PONTIX\\6611\\pontix", false);
    ASSERT_TRUE(again);
    std::string text;
    uint32_t number = 0;
    EXPECT_TRUE(again->ReadText("lastfolderaccesshex", text));
    EXPECT_EQ(text, "43003A005C00");
    EXPECT_TRUE(again->ReadDword("READONLYFLAG", number));
    EXPECT_EQ(number, 10u);
    EXPECT_TRUE(again->ReadText("odd \"QUOTED\" name", text));
    EXPECT_EQ(text, "line1\r\nline2 \\ \"q\"");
    EXPECT_TRUE(again->ReadText("", text));
    EXPECT_EQ(text, "default");
    EXPECT_EQ(again->ValueNames().size(), 4u);

    const std::string hive = HiveText(Hive::CurrentUser);
    EXPECT_NE(hive.find("[Software\\Pontix\\6611\\Pontix]"), std::string::npos);
    EXPECT_NE(hive.find("\"ReadOnlyFlag\"=dword:0000000a"), std::string::npos);
    EXPECT_NE(hive.find("@=\"default\""), std::string::npos);
    EXPECT_TRUE(HiveText(Hive::LocalMachine).empty());
}

TEST_F(RegistryTest, OverwriteKeepsTheOriginalNameAndChangesType) {
    auto key = m_registry.OpenKey(Hive::LocalMachine, "SOFTWARE\\Zev\\Kestrune", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteText("ShowDebugString", "Y"));
    ASSERT_TRUE(key->WriteDword("showdebugstring", 1));
    EXPECT_EQ(key->ValueNames(), std::vector<std::string>{"ShowDebugString"});
    std::string text;
    EXPECT_FALSE(key->ReadText("ShowDebugString", text));
    EXPECT_EQ(LastError(), win32::kInvalidData);
}

TEST_F(RegistryTest, MissingKeysAndValuesGiveTwo) {
    EXPECT_FALSE(m_registry.OpenKey(Hive::CurrentUser, "Software\\Nothing", false));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    auto key = m_registry.OpenKey(Hive::CurrentUser, "Software\\Pontix", true);
    ASSERT_TRUE(key);
    std::string text;
    uint32_t number = 0;
    EXPECT_FALSE(key->ReadText("none", text));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(key->ReadDword("none", number));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
}

TEST_F(RegistryTest, LinesItDoesNotKnowSurviveAWrite) {
    std::filesystem::create_directories(m_config / "registry");
    std::ofstream(m_registry.HiveFile(Hive::CurrentUser))
        << "; written by hand\n[Software\\X]\n\"Bin\"=hex:01,02\n\"Ok\"=\"1\"\ngarbage\n";
    auto key = m_registry.OpenKey(Hive::CurrentUser, "Software\\X", false);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteText("Ok", "2"));
    const std::string hive = HiveText(Hive::CurrentUser);
    EXPECT_NE(hive.find("; written by hand"), std::string::npos);
    EXPECT_NE(hive.find("\"Bin\"=hex:01,02"), std::string::npos);
    EXPECT_NE(hive.find("garbage"), std::string::npos);
    std::string text;
    EXPECT_TRUE(key->ReadText("Ok", text));
    EXPECT_EQ(text, "2");
}

TEST_F(RegistryTest, FailedWriteLeavesTheHiveAsItWas) {
    auto key = m_registry.OpenKey(Hive::CurrentUser, "Software\\Y", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->WriteDword("kept", 7));
    const std::string before = HiveText(Hive::CurrentUser);
    // A folder where the temporary file must go makes the write fail.
    std::filesystem::create_directories(m_registry.HiveFile(Hive::CurrentUser) + ".tmp");
    EXPECT_FALSE(key->WriteDword("lost", 8));
    EXPECT_EQ(HiveText(Hive::CurrentUser), before);
    std::filesystem::remove(m_registry.HiveFile(Hive::CurrentUser) + ".tmp");
}

TEST_F(RegistryTest, HiveUnderAFileFailsWithThree) {
    std::ofstream(m_config / "registry") << "not a folder";
    EXPECT_FALSE(m_registry.OpenKey(Hive::CurrentUser, "Software\\Z", true));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
}

constexpr int kSharedValues = 40;
constexpr const char* kRegistryWriterRole = "registry-writer";

// The second process of the test below.
TEST(RegistryChildProcess, WritesItsValues) {
    const auto folder = test::ChildFolderFor(kRegistryWriterRole);
    if (!folder)
        GTEST_SKIP() << "runs only as the second process of a two-process test";
    Registry registry(*folder);
    auto key = registry.OpenKey(Hive::CurrentUser, "Software\\Shared", false);
    ASSERT_TRUE(key);
    for (int i = 0; i < kSharedValues; ++i)
        ASSERT_TRUE(key->WriteDword("child" + std::to_string(i), static_cast<uint32_t>(i)));
}

// Two processes (and a second thread in this one) write to one hive at the same time:
// every value must be there afterwards.
TEST_F(RegistryTest, ConcurrentWritersInTwoProcessesLoseNothing) {
    constexpr int kValues = kSharedValues;
    const std::string folder = m_config.path().string();
    ASSERT_TRUE(m_registry.OpenKey(Hive::CurrentUser, "Software\\Shared", true));
    auto child =
        test::StartChildTest("RegistryChildProcess.WritesItsValues", kRegistryWriterRole, folder);
    ASSERT_TRUE(child) << LastError();
    std::thread thread([&] {
        Registry registry(folder);
        auto key = registry.OpenKey(Hive::CurrentUser, "Software\\Shared", false);
        ASSERT_TRUE(key);
        for (int i = 0; i < kValues; ++i)
            EXPECT_TRUE(key->WriteText("thread" + std::to_string(i), std::to_string(i)));
    });
    Registry registry(folder);
    auto key = registry.OpenKey(Hive::CurrentUser, "Software\\Shared", false);
    ASSERT_TRUE(key);
    for (int i = 0; i < kValues; ++i)
        EXPECT_TRUE(key->WriteDword("parent" + std::to_string(i), static_cast<uint32_t>(i)));
    thread.join();
    ASSERT_TRUE(child->Wait(0xFFFFFFFF));
    EXPECT_EQ(child->ExitCode(), 0);

    EXPECT_EQ(key->ValueNames().size(), 3u * kValues);
    for (int i = 0; i < kValues; ++i) {
        uint32_t value = 0;
        EXPECT_TRUE(key->ReadDword("child" + std::to_string(i), value));
        EXPECT_EQ(value, static_cast<uint32_t>(i));
        std::string text;
        EXPECT_TRUE(key->ReadText("thread" + std::to_string(i), text));
    }
}

} // namespace
} // namespace pontix::platform
