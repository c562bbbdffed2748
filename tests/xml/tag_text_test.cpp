#include "xml/tag_text.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

TEST(TagText, GetTagTextCases) {
    EXPECT_EQ(GetTagText("<ZEVMSG><NP_Cmd>NP_Cmd_X</NP_Cmd></ZEVMSG>", "NP_Cmd"), "NP_Cmd_X");
    EXPECT_EQ(GetTagText("<T>a &amp; b</T>", "T"), "a &amp; b"); // not unescaped
    EXPECT_EQ(GetTagText("<T></T>", "T"), "");
    EXPECT_EQ(GetTagText("<T>open only", "T"), "");
    EXPECT_EQ(GetTagText("close only</T>", "T"), "");
    // The end tag is searched from the start: one before the start tag means missing.
    EXPECT_EQ(GetTagText("</T><T>x</T>", "T"), "");
    EXPECT_EQ(GetTagText("<t>x</t>", "T"), "");
}

TEST(TagText, TakeWithBlankingWalksTheOccurrences) {
    std::string message = "<T>1</T><T>2</T>";
    std::string value;
    ASSERT_TRUE(TakeTagText(message, "T", value, true));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(message, "        <T>2</T>");
    ASSERT_TRUE(TakeTagText(message, "T", value, true));
    EXPECT_EQ(value, "2");
    EXPECT_FALSE(TakeTagText(message, "T", value, true));
    EXPECT_EQ(message, std::string(16, ' '));
}

TEST(TagText, TakeWithoutBlankingLeavesTheText) {
    std::string message = "<T></T>";
    std::string value = "old";
    EXPECT_TRUE(TakeTagText(message, "T", value, false)); // found, though empty
    EXPECT_EQ(value, "");
    EXPECT_EQ(message, "<T></T>");
    EXPECT_FALSE(TakeTagText(message, "U", value, false));
}

TEST(TagText, FindGivesTheOffsetPastTheEndTag) {
    const std::string buffer = "ab<T>x</T>cd";
    std::string value;
    size_t offset = 0;
    ASSERT_TRUE(FindTagText(buffer, "T", value, offset));
    EXPECT_EQ(value, "x");
    EXPECT_EQ(offset, 10u);
    EXPECT_FALSE(FindTagText("</T><T>", "T", value, offset));
}

} // namespace
} // namespace pontix
