#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

TEST(TextEncoding, RoundTripsAcrossThePlanes) {
    const std::string samples[] = {
        "",
        "plain ASCII name.txt",
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE6\x97\xA5\xE6\x9C\xAC",                  // Grüße 日本
        "emoji \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E", // U+1F600, U+1D11E
        "\xEF\x81\x9C private use",                    // U+F05C
    };
    for (const auto& text : samples) {
        const std::u16string wide = Utf16FromAnsi(text);
        EXPECT_EQ(AnsiFromUtf16(wide), text);
    }
}

TEST(TextEncoding, SurrogatePairsAreFormedAndRead) {
    const std::u16string wide = Utf16FromAnsi("\xF0\x9F\x98\x80");
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0], 0xD83D);
    EXPECT_EQ(wide[1], 0xDE00);
    EXPECT_EQ(AnsiFromUtf16(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
}

TEST(TextEncoding, MalformedInputBecomesReplacementCharacters) {
    const struct {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\xFFFD"
         "b"},
        {"\xC0\xAF", u"\xFFFD\xFFFD"},           // overlong '/'
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"}, // encoded surrogate
        {"\xE6\x97", u"\xFFFD\xFFFD"},           // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16FromAnsi(c.bytes), c.wide);
    }
    EXPECT_EQ(AnsiFromUtf16(u"x\xD800y"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(AnsiFromUtf16(u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(TextEncoding, BytesAreLittleEndian) {
    EXPECT_EQ(Utf16LeBytes(u"A\x20AC"), std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(Utf16FromLeBytes(std::string("A\0\xAC\x20\x7F", 5)), u"A\x20AC");
}

TEST(TextEncoding, HexFormIsUpperCaseMemoryOrder) {
    EXPECT_EQ(HexFromUtf16(u"A"), "4100");
    EXPECT_EQ(HexFromUtf16(u"C:\\\x00E9"), "43003A005C00E900");
    EXPECT_EQ(HexFromUtf16(u"\xD83D\xDE00"), "3DD800DE");
    EXPECT_EQ(Utf16FromHex("43003a005C00e900"), u"C:\\\x00E9");
    EXPECT_EQ(Utf16FromHex(""), u"");
}

TEST(TextEncoding, MalformedHexIsRefused) {
    EXPECT_FALSE(BytesFromHex("4"));
    EXPECT_FALSE(BytesFromHex("4G"));
    EXPECT_FALSE(Utf16FromHex("41"));
    EXPECT_FALSE(Utf16FromHex("41 0"));
    EXPECT_EQ(BytesFromHex("00ff"), std::string("\0\xFF", 2));
}

} // namespace
} // namespace pontix::platform
