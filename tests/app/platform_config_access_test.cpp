// The configuration objects on the real platform registry and INI files of one folder.
#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "app/trace_settings.h"
#include "app/user_settings.h"
#include "support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pontix {
namespace {

TEST(PlatformConfig, TwoInstancesKeepTheirOwnSettings) {
    test::ScratchDir first("cfg1");
    test::ScratchDir second("cfg2");
    PlatformRegistryAccess registryA(first.path().string());
    PlatformRegistryAccess registryB(second.path().string());
    ASSERT_TRUE(registryA.CreateKey(RegistryHive::CurrentUser, kTraceSettingsKey));
    ASSERT_TRUE(registryA.WriteText(RegistryHive::CurrentUser, kTraceSettingsKey,
                                    "ShowDebugStringPX", "Y"));

    Trace traceA;
    Trace traceB;
    ReadTraceSettings(registryA, traceA);
    ReadTraceSettings(registryB, traceB);
    EXPECT_TRUE(traceA.IsOn(TraceChannel::General));
    EXPECT_FALSE(traceB.IsOn(TraceChannel::General));

    UserSettings settingsA(registryA, [](const std::string&) { return false; });
    settingsA.Load();
    ASSERT_TRUE(settingsA.WriteLastFolderAccessHex("433A5C"));
    UserSettings again(registryA, [](const std::string&) { return false; });
    again.Load();
    EXPECT_EQ(again.LastFolderAccessHex(), "433A5C");
    EXPECT_FALSE(registryB.KeyExists(RegistryHive::CurrentUser, UserSettingsKey()));
}

TEST(PlatformConfig, LanguageFileBesideTheProgram) {
    test::ScratchDir program("prog");
    std::ofstream(program / "PontixLang.ini") << "[Language]\nLanguage=409\n"
                                                 "[Mapping]\nDefault=English\n"
                                                 "[English]\nIDS_VARDO_COPY_PROCESS_MSG=Kopie "
                                                 "\"%s\"\\r\\nläuft\n";
    PlatformProfileAccess profile;
    Trace trace;
    LanguageTexts texts(
        profile, program.path().string(), [] { return uint16_t{0x0409}; }, trace);
    ASSERT_TRUE(texts.InitLang());
    EXPECT_EQ(texts.LoadText("IDS_VARDO_COPY_PROCESS_MSG", 61476), "Kopie \"%s\"\r\nläuft");
    EXPECT_EQ(texts.LoadText("IDS_ZEV_MSG_ERR_TARGET_EXISTED", 61486), "Target is existed!");
}

} // namespace
} // namespace pontix
