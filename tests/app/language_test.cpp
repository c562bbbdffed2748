#include "app/language_id.h"
#include "app/language_texts.h"
#include "app/string_table.h"
#include "config_fakes.h"

#include <gtest/gtest.h>
#include <set>

namespace pontix {
namespace {

TEST(LanguageId, FromLocale) {
    const std::pair<const char*, uint16_t> cases[] = {
        {"en_US.UTF-8", 0x0409}, {"de_DE.UTF-8", 0x0407}, {"fr_FR", 0x040c},
        {"ja_JP.eucJP", 0x0411}, {"zh_CN.UTF-8", 0x0804}, {"zh_TW.UTF-8", 0x0404},
        {"de_AT@euro", 0x0c07},  {"fr", 0x040c},          {"de_XX", 0x0407},
        {"C", 0x0409},           {"POSIX", 0x0409},       {"", 0x0409},
        {"xx_YY", 0x0409},       {"C.UTF-8", 0x0409}};
    for (const auto& [locale, id] : cases)
        EXPECT_EQ(LanguageIdFromLocale(locale), id) << locale;
}

TEST(LanguageId, EnvironmentPrecedence) {
    std::map<std::string, std::string> env = {{"LANG", "fr_FR.UTF-8"},
                                              {"LC_MESSAGES", "ja_JP.UTF-8"}};
    auto get = [&](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_EQ(UserLanguageId(get), 0x0411);
    env["LC_ALL"] = "de_DE";
    EXPECT_EQ(UserLanguageId(get), 0x0407);
    env.clear();
    EXPECT_EQ(UserLanguageId(get), 0x0409);
}

class LanguageFile : public ::testing::Test {
protected:
    const std::string m_folder = "/opt/pontix";
    const std::string m_file = "/opt/pontix/PontixLang.ini";
    const std::string m_common = "/opt/pontix/shared/Common.ini";
    test::MemoryProfile m_profile;
    Trace m_trace;
    uint16_t m_userLanguage = 0x0407;

    LanguageTexts Make() {
        return LanguageTexts(
            m_profile, m_folder, [this] { return m_userLanguage; }, m_trace);
    }

    void WriteStandardFiles() {
        m_profile.Set(m_file, "Language", "Language", "0");
        m_profile.Set(m_file, "Language", "CommonFile", "shared\\Common.ini");
        m_profile.Set(m_file, "Mapping", "0407", "German");
        m_profile.Set(m_file, "Mapping", "Default", "English");
        m_profile.Set(m_file, "German", "IDS_ONLY_LANG_GERMAN", "Lang-Deutsch");
        m_profile.Set(m_file, "English", "IDS_ONLY_LANG_DEFAULT", "Lang-English");
        m_profile.Set(m_file, "German", "IDS_BOTH", "Lang-Deutsch");
        m_profile.Set(m_common, "German", "IDS_COMMON_GERMAN", "Common-Deutsch");
        m_profile.Set(m_common, "English", "IDS_BOTH", "Common-English");
    }
};

TEST_F(LanguageFile, LookupOrderCommonFirstThenLanguageFile) {
    WriteStandardFiles();
    LanguageTexts texts = Make();
    ASSERT_TRUE(texts.InitLang());
    EXPECT_EQ(texts.LanguageId(), 0x0407); // "0": the user's language
    EXPECT_EQ(texts.LanguageSection(), "German");
    EXPECT_EQ(texts.CommonFile(), m_common);
    EXPECT_EQ(texts.LoadText("IDS_COMMON_GERMAN"), "Common-Deutsch");
    // The common file's default section comes before the language file's own section.
    EXPECT_EQ(texts.LoadText("IDS_BOTH"), "Common-English");
    EXPECT_EQ(texts.LoadText("IDS_ONLY_LANG_GERMAN"), "Lang-Deutsch");
    EXPECT_EQ(texts.LoadText("IDS_ONLY_LANG_DEFAULT"), "Lang-English");
    EXPECT_EQ(texts.LoadText("IDS_VARDO_COPY_PROCESS_MSG", 61476), "Copy \"%s\" in progress...");
    EXPECT_EQ(texts.LoadText("IDS_NONE", 61452), "Local Host");
    EXPECT_EQ(texts.LoadText("IDS_NONE"), "");
}

TEST_F(LanguageFile, ExplicitLanguageAndUnmappedSection) {
    WriteStandardFiles();
    m_profile.Set(m_file, "Language", "Language", "411");
    m_profile.Set(m_file, "0411", "IDS_X", "\xe6\x97\xa5\\r\\n\xe6\x9c\xac");
    LanguageTexts texts = Make();
    ASSERT_TRUE(texts.InitLang());
    EXPECT_EQ(texts.LanguageSection(), "0411");
    EXPECT_EQ(texts.LoadText("IDS_X"), "\xe6\x97\xa5\r\n\xe6\x9c\xac");
}

TEST_F(LanguageFile, NotUsedCases) {
    // No file at all.
    EXPECT_FALSE(Make().InitLang());
    // Empty "Default": the whole file is ignored and texts come from the string resources.
    WriteStandardFiles();
    m_profile.Set(m_file, "Mapping", "Default", "");
    LanguageTexts noDefault = Make();
    EXPECT_FALSE(noDefault.InitLang());
    EXPECT_EQ(noDefault.LoadText("IDS_ONLY_LANG_GERMAN"), "");
    EXPECT_EQ(noDefault.LoadText("IDS_ZEV_MSG_ERR_OPERATION_USER_ABORT", 61505), "User Abort !!");
    // Empty "Language".
    m_profile.Set(m_file, "Mapping", "Default", "English");
    m_profile.Set(m_file, "Language", "Language", "");
    EXPECT_FALSE(Make().InitLang());
}

TEST_F(LanguageFile, MissingCommonFileIsSkipped) {
    WriteStandardFiles();
    m_profile.Set(m_file, "Language", "CommonFile", "missing.ini");
    LanguageTexts texts = Make();
    ASSERT_TRUE(texts.InitLang());
    EXPECT_EQ(texts.CommonFile(), "");
    EXPECT_EQ(texts.LoadText("IDS_BOTH"), "Lang-Deutsch");
}

TEST(StringTable, NumbersAndKeysAreUnique) {
    std::set<uint32_t> ids;
    std::set<std::string> keys;
    for (uint32_t id = 61440; id < 61600; ++id) {
        if (const StringResource* entry = FindStringResource(id)) {
            EXPECT_TRUE(ids.insert(entry->id).second);
            EXPECT_FALSE(entry->english.empty());
            if (!entry->key.empty()) {
                EXPECT_TRUE(keys.insert(std::string(entry->key)).second) << entry->key;
                EXPECT_EQ(FindStringResource(entry->key), entry);
            }
        }
    }
}

} // namespace
} // namespace pontix
