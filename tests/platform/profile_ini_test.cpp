#include "platform/profile_ini.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

TEST(ProfileIni, ReadsAsTheLanguageFileNeedsIt) {
    const auto ini = ProfileIni::Parse("; language file\n"
                                       "[Language]\n"
                                       "Language = 0409\n"
                                       "CommonFile=common.ini\n"
                                       "[Mapping]\n"
                                       "0409=English\n"
                                       "Default =  English  \n"
                                       "[English]\n"
                                       "IDS_VARDO_COPY_PROCESS_MSG=Copying \"%s\"\\r\\n...\n"
                                       "Quoted = \"  padded  \"\n"
                                       "Empty=\n"
                                       "Dup=first\n"
                                       "dup=second\n"
                                       "[language]\n"
                                       "Extra=merged\n"
                                       "no equals sign here\n");
    EXPECT_EQ(ini.GetString("language", "LANGUAGE"), "0409");
    EXPECT_EQ(ini.GetString("Mapping", "default"), "English");
    EXPECT_EQ(ini.GetString("English", "IDS_VARDO_COPY_PROCESS_MSG"), "Copying \"%s\"\\r\\n...");
    EXPECT_EQ(ini.GetString("English", "Quoted"), "  padded  ");
    EXPECT_EQ(ini.Get("English", "Empty"), "");
    EXPECT_EQ(ini.GetString("English", "Dup"), "first");
    EXPECT_EQ(ini.GetString("Language", "Extra"), "merged");
    EXPECT_FALSE(ini.Get("English", "Missing"));
    EXPECT_EQ(ini.GetString("Nope", "Key", "fallback"), "fallback");
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Language", "Mapping", "English"}));
    EXPECT_EQ(ini.Keys("mapping"), (std::vector<std::string>{"0409", "Default"}));
}

TEST(ProfileIni, LongValuesAreCutAtACharacterBoundary) {
    const auto ini = ProfileIni::Parse("[S]\nK=ab\xC3\xA9"
                                       "cd\n");
    EXPECT_EQ(ini.GetString("S", "K", {}, 4), "ab");
    EXPECT_EQ(ini.GetString("S", "K", {}, 5), "ab\xC3\xA9");
    EXPECT_EQ(ini.GetString("S", "K", {}, 0), "");
}

TEST(ProfileIni, FilesInUtf8AndUtf16AreRead) {
    test::ScratchDir dir("ini");
    std::ofstream(dir / "utf8.ini", std::ios::binary)
        << "\xEF\xBB\xBF[S]\r\nK=\xC3\xA9t\xC3\xA9\r\n";
    static const char kUtf16[] = "\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE9\0\n\0";
    const std::string utf16(kUtf16, sizeof kUtf16 - 1);
    std::ofstream(dir / "utf16.ini", std::ios::binary) << utf16;
    EXPECT_EQ(ReadProfileString((dir / "utf8.ini").string(), "S", "K"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(ReadProfileString((dir / "utf16.ini").string(), "S", "K"), "\xC3\xA9");
}

TEST(ProfileIni, MissingFileGivesTheDefault) {
    test::ScratchDir dir("ini");
    EXPECT_FALSE(ProfileIni::Load((dir / "none.ini").string()));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(ProfileIni::Load((dir / "no/none.ini").string()));
    EXPECT_EQ(LastError(), win32::kPathNotFound);
    EXPECT_EQ(ReadProfileString((dir / "none.ini").string(), "S", "K", "dflt"), "dflt");
}

} // namespace
} // namespace pontix::platform
