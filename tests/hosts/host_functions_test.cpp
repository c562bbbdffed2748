#include "app/language_texts.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
#include "hosts/copy_context.h"
#include "hosts/host_shared_state.h"
#include "hosts/host_texts.h"
#include "hosts/path_functions.h"
#include "hosts/size_texts.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace pontix {
namespace {

TEST(SizeTexts, FormatSizeTextPicksTheUnitAndDropsZeroDecimals) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.500 KB"},
        {1048575, "1023.999 KB"},
        {2 * 1048576, "2 MB"},
        {1073741824, "1 GB"},
        {5ULL * 1073741824 + 536870912, "5.500 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSizeText(c.bytes), c.text) << c.bytes;
}

TEST(SizeTexts, FormatSizeUnitsStepsUpToTheLimit) {
    constexpr double kMb = 1048576.0;
    const struct {
        double bytes;
        int steps;
        const char* text;
    } cases[] = {
        {9.5 * kMb, 3, "10 MB"},
        {1000 * kMb, 3, "1,000 MB"},
        {1.5 * 1024 * kMb, 3, "1.50 GB"},
        {2.0 * 1024 * kMb, 3, "2.00 GB"},
        {1024 * kMb, 3, "1,024 MB"},
        {5000.0 * 1024, 1, "5,000 KB"}, // one step: always KB
        {1.5 * 1024 * kMb, 1, "1,572,864 KB"},
        {1536, 0, "1,536 B"},
        {100, 3, "0 KB"}, // 0.097 KB: only a non-zero first decimal rounds up
        {200, 3, "1 KB"},
        {0, 3, "0 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSizeUnits(c.bytes, c.steps), c.text) << c.bytes << " " << c.steps;
}

TEST(SizeTexts, GroupDigitsRoundsAndGroups) {
    const struct {
        const char* text;
        int decimals;
        const char* grouped;
    } cases[] = {
        {"12.500000", 0, "13"},
        {"12.000000", 0, "12"},
        {"1234.200000", 0, "1,235"},
        {"1.234500", 3, "1.234"},
        {"2.500000", 3, "2.50"},
        {"2.000000", 3, "2.00"},
        {"999.900000", 0, "1,000"},
        {"1234567.000000", 0, "1,234,567"},
        {"123456.120000", 3, "123,456.12"},
        {"12", 0, "12"},
        {"0.050000", 0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupDigits(c.text, c.decimals), c.grouped) << c.text << " " << c.decimals;
}

TEST(PathFunctions, ParentAndLeaf) {
    const struct {
        const char* path;
        const char* parent;
        const char* leaf;
    } cases[] = {
        {"C:\\dir\\file.txt", "C:\\dir\\", "file.txt"},
        {"C:\\dir\\sub\\", "C:\\dir\\", "sub"},
        {"C:\\dir", "C:\\", "dir"},
        {"C:\\", "", ""},
        {"name", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
        EXPECT_EQ(LeafName(c.path), c.leaf) << c.path;
        EXPECT_EQ(WideParentFolder(platform::Utf16FromAnsi(c.path)),
                  platform::Utf16FromAnsi(c.parent))
            << c.path;
    }
    EXPECT_EQ(WideLeafName(u"C:\\dir\\f"), u"f");
    EXPECT_EQ(WideLeafName(u"C:\\dir\\"), u"");
}

TEST(PathFunctions, SamePathIgnoresCaseAndOneTrailingSeparator) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\Dir", "c:\\dir\\", true}, {"C:\\", "c:\\", true}, {"C:\\dir", "C:\\dir2", false},
        {"C:\\a\\\\", "C:\\a", false},  {"\\", "\\", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSamePath(c.a, c.b), c.same) << c.a << " | " << c.b;
    }
}

TEST(PathFunctions, UpperAsciiLessOrdersAsTheUpperCasedNames) {
    const char* const names[] = {"a",   "B",    "ab", "AB", "abc", "_x",      "Zeta",
                                 "zet", "\xe9", "",   "a1", "A_",  "\xc3\xa9"};
    for (const char* a : names)
        for (const char* b : names)
            EXPECT_EQ(UpperAsciiLess(a, b), UpperAscii(a) < UpperAscii(b)) << a << " | " << b;
}

TEST(PathFunctions, TrailingSeparators) {
    EXPECT_EQ(WithoutTrailingSeparator(std::string_view("C:\\")), "C:\\");
    EXPECT_EQ(WithoutTrailingSeparator(std::string_view("C:\\a\\")), "C:\\a");
    EXPECT_EQ(WithTrailingSeparator(std::string_view("C:\\a")), "C:\\a\\");
}

TEST(CopyContext, MapsPathsBelowTheSourceRootOnly) {
    CopyContext context;
    context.Set("C:\\Src", "D:\\Target\\");
    EXPECT_EQ(context.SourceRoot(), "C:\\Src\\");
    EXPECT_EQ(context.WideTargetRoot(), u"D:\\Target\\");
    EXPECT_EQ(context.WideSourceRootLength(), 14);

    const struct {
        const char* source;
        const char* target; // "" when refused
    } cases[] = {
        {"C:\\Src\\a.txt", "D:\\Target\\a.txt"},
        {"c:\\src\\Sub\\b", "D:\\Target\\Sub\\b"},
        {"C:\\Other\\a.txt", ""},
        {"C:\\Sr", ""},
    };
    for (const auto& c : cases) {
        auto wide = context.MapWide(platform::Utf16FromAnsi(c.source));
        EXPECT_EQ(wide.value_or(u""), platform::Utf16FromAnsi(c.target)) << c.source;
    }
    EXPECT_FALSE(context.MapWide(u"C:\\Src\\" + std::u16string(1100, u'x')));

    context.SetWide(u"C:\\\u00e9t\u00e9", u"D:\\");
    EXPECT_EQ(context.SourceRoot(), "C:\\\xc3\xa9t\xc3\xa9\\");
}

class HostTextsTest : public ::testing::Test {
protected:
    test::ScratchDir m_folder{"texts"};
    Trace m_trace;
    PlatformProfileAccess m_profile;
    LanguageTexts m_language{m_profile, m_folder.path().string(), [] { return uint16_t{0x409}; },
                             m_trace};
    HostSharedState m_shared;
    HostTexts m_texts{m_language, m_shared, m_trace};
};

TEST_F(HostTextsTest, ResultCodesGiveTheirTexts) {
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {1, "Operation fail!"},
        {2, "Target is existed!"},
        {3, "File does not exist or busy!"},
        {5, "Remote Host is set to Read Only!"},
        {8, "User Abort !!"},
        {10, "Remote application is off-line."},
        {13, "Remote application is off-line."},
        {11, platform::SystemErrorText(19)},
        {123, platform::SystemErrorText(123)},
        {0, ""},
        {4, ""},
        {99, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_texts.GetErrorText(c.code), c.text) << c.code;
    EXPECT_FALSE(m_texts.GetErrorText(12).empty());
}

TEST_F(HostTextsTest, CodeOneTakesTheGivenErrorElseTheRecordedOne) {
    EXPECT_EQ(m_texts.GetErrorText(1, 5), platform::SystemErrorText(5));
    m_shared.m_lastRemoteError = 112;
    EXPECT_EQ(m_texts.GetErrorText(1), platform::SystemErrorText(112));
    EXPECT_EQ(m_texts.GetErrorText(1, 2), platform::SystemErrorText(2));
}

TEST_F(HostTextsTest, SystemErrorTexts) {
    EXPECT_EQ(m_texts.GetSystemErrorText(183), "Target name is existed!");
    EXPECT_EQ(m_texts.GetSystemErrorText(2), platform::SystemErrorText(2));
    platform::SetLastError(5);
    EXPECT_EQ(m_texts.GetSystemErrorText(), platform::SystemErrorText(5));
    EXPECT_EQ(m_texts.FormatErrMsg(0x1234567, true), "Format message failed.  Error: 19088743");
    // The fetched system text is kept where the pipe service reads it.
    m_texts.FormatErrMsg(112, true);
    EXPECT_EQ(m_shared.ErrorDesc(), platform::Utf16FromAnsi(platform::SystemErrorText(112)));
}

TEST_F(HostTextsTest, PeerErrorsOfOtherPlatforms) {
    const std::string illegal = "The filename contains illegal characters (such as /\\:*?\"<>|)";
    EXPECT_EQ(m_texts.FormatErrMsg(87, false, PeerMode::BigEndianPosix), illegal);
    EXPECT_EQ(m_texts.FormatErrMsg(2, false, PeerMode::BigEndianPosix), platform::ErrnoText(2));
    EXPECT_EQ(m_texts.FormatErrMsg(EACCES, false, PeerMode::LittleEndianPosix),
              platform::ErrnoText(EACCES));
    // 19 and 112 are Win32 codes from every peer; a Windows peer's codes are Win32 codes.
    EXPECT_EQ(m_texts.FormatErrMsg(112, false, PeerMode::BigEndianPosix),
              platform::SystemErrorText(112));
    EXPECT_EQ(m_texts.FormatErrMsg(87, false, PeerMode::Windows), platform::SystemErrorText(87));
}

TEST_F(HostTextsTest, ExceptionTextAndFormat) {
    EXPECT_EQ(HostTexts::ExceptionText("Copy file \"C:\\a\"", "no memory"),
              "Copy file \"C:\\a\" fail because of this error: no memory");
    EXPECT_EQ(HostTexts::ExceptionText("x", std::string(300, 'm')).size(),
              std::string("x fail because of this error: ").size() + 255);
    // Arguments are never read as formats, and missing arguments leave the rest as it is.
    EXPECT_EQ(HostTexts::Format("a %s b %s", {"%s%d", "z"}), "a %s%d b z");
    EXPECT_EQ(HostTexts::Format("a %s b %s", {"1"}), "a 1 b %s");
}

TEST(HostSharedState, ErrorTextIsCutToTheBuffer) {
    HostSharedState shared;
    shared.SetErrorDesc(std::u16string(2000, u'e'));
    EXPECT_EQ(shared.ErrorDesc().size(), HostSharedState::kErrorDescUnits - 1);
    // A cut never leaves half a surrogate pair.
    std::u16string pairs;
    for (int i = 0; i < 400; ++i)
        pairs += u"\U0001F600";
    shared.SetErrorDesc(pairs);
    EXPECT_EQ(shared.ErrorDesc().size(), 756u);
}

} // namespace
} // namespace pontix
