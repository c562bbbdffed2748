#include "app/link_hold_time.h"
#include "app/user_settings.h"
#include "config_fakes.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

const std::string kKey = "Software\\Pontix\\6611\\Pontix";

TEST(UserSettings, MissingKeyIsCreatedWithDefaults) {
    test::MemoryRegistry registry;
    UserSettings settings(registry, [](const std::string&) { return true; });
    settings.Load();
    EXPECT_TRUE(registry.KeyExists(RegistryHive::CurrentUser, kKey));
    EXPECT_EQ(registry.ReadText(RegistryHive::CurrentUser, kKey, "LastFolderAccessHex"), "");
    EXPECT_EQ(registry.ReadDword(RegistryHive::CurrentUser, kKey, "ReadOnlyFlag"), 0u);
    EXPECT_FALSE(registry.HasText(kKey, "NetworkInstallationPath"));
    EXPECT_FALSE(settings.ReadOnly());
    EXPECT_EQ(settings.NetworkInstallationPath(), "");
}

TEST(UserSettings, ExistingValuesAreRead) {
    test::MemoryRegistry registry;
    registry.SetText(kKey, "LastFolderAccessHex", "433A5C");
    registry.SetDword(kKey, "ReadOnlyFlag", 1);
    registry.SetText(kKey, "NetworkInstallationPath", "C:\\Suite\\net.exe");
    UserSettings settings(registry,
                          [](const std::string& path) { return path == "C:\\Suite\\net.exe"; });
    settings.Load();
    EXPECT_EQ(settings.LastFolderAccessHex(), "433A5C");
    EXPECT_EQ(settings.NetworkInstallationPath(), "C:\\Suite\\net.exe");
    // A read-only choice lasts one run: the stored one of an earlier run is reset.
    EXPECT_FALSE(settings.ReadOnly());
    EXPECT_EQ(registry.ReadDword(RegistryHive::CurrentUser, kKey, "ReadOnlyFlag"), 0u);

    ASSERT_TRUE(settings.WriteReadOnlyFlag(true));
    ASSERT_TRUE(settings.WriteLastFolderAccessHex("443A5C"));
    EXPECT_EQ(registry.ReadDword(RegistryHive::CurrentUser, kKey, "ReadOnlyFlag"), 1u);
    EXPECT_EQ(registry.ReadText(RegistryHive::CurrentUser, kKey, "LastFolderAccessHex"), "443A5C");
}

TEST(UserSettings, NetworkPathNeedsAnExistingPathAndFittingValue) {
    test::MemoryRegistry registry;
    registry.SetText(kKey, "NetworkInstallationPath", "C:\\Gone\\net.exe");
    registry.SetText(kKey, "LastFolderAccessHex", std::string(2048, 'A'));
    bool exists = false;
    UserSettings settings(registry, [&](const std::string&) { return exists; });
    settings.Load();
    EXPECT_EQ(settings.NetworkInstallationPath(), "");
    EXPECT_EQ(settings.LastFolderAccessHex(), ""); // too long for its buffer: missing

    exists = true; // the program was installed since; message 4036 reads again
    settings.ReadNetworkInstallationPath();
    EXPECT_EQ(settings.NetworkInstallationPath(), "C:\\Gone\\net.exe");
}

TEST(LinkHoldTime, ClampsAndIsTakenOnce) {
    // A negative value counts as above 320, as the module router has always read it.
    const std::pair<const char*, int> cases[] = {
        {"1000", 320}, {"320", 320}, {"321", 320}, {"0", 5},     {"", 5},
        {"abc", 5},    {"-7", 320},  {"60", 60},   {" 12s", 12}, {"99999999999999999999", 320}};
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(LinkHoldTime::SecondsFromText(text), seconds) << text;

    LinkHoldTime hold;
    int seconds = 0;
    EXPECT_FALSE(hold.TakePending(seconds));
    hold.Store(30);
    hold.Store(1000);
    ASSERT_TRUE(hold.TakePending(seconds));
    EXPECT_EQ(seconds, 320);
    EXPECT_FALSE(hold.TakePending(seconds));
}

} // namespace
} // namespace pontix
