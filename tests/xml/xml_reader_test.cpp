#include "xml/xml_message.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace pontix {
namespace {

std::string Reserialize(std::string_view text, bool verbatim = true) {
    CXMLMsg msg;
    msg.SetVerbatim(verbatim);
    msg.Load(text);
    return msg.GetXML();
}

struct ReadCase {
    const char* input;
    const char* written;
};

class XmlReadForms : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmlReadForms, ReadsAndWritesBack) {
    EXPECT_EQ(Reserialize(GetParam().input), GetParam().written) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReadForms,
    ::testing::Values(
        ReadCase{"<ZEVMSG><A/></ZEVMSG>", "<ZEVMSG><A></A></ZEVMSG>"},
        ReadCase{"<ZEVMSG><A /></ZEVMSG>", "<ZEVMSG><A></A></ZEVMSG>"},
        ReadCase{"<ZEVMSG><A k=\"v\"/></ZEVMSG>", "<ZEVMSG><A k=\"v\"></A></ZEVMSG>"},
        ReadCase{"<?xml version=\"1.0\"?><ZEVMSG><A>1</A></ZEVMSG>", "<ZEVMSG><A>1</A></ZEVMSG>"},
        ReadCase{"<ZEVMSG><!-- note --><A>1</A><?pi?></ZEVMSG>", "<ZEVMSG><A>1</A></ZEVMSG>"},
        // One separator byte before a tag is dropped; a line feed between elements is gone.
        ReadCase{"<ZEVMSG>\n<A>1</A>\n</ZEVMSG>", "<ZEVMSG><A>1</A></ZEVMSG>"},
        ReadCase{"<ZEVMSG> <A> </A></ZEVMSG>", "<ZEVMSG><A></A></ZEVMSG>"},
        // CR LF collects in the parent's text, less its final line feed.
        ReadCase{"<ZEVMSG>\r\n<A>1</A>\r\n</ZEVMSG>", "<ZEVMSG>\r\n\r<A>1</A></ZEVMSG>"},
        // Quotes keep "<" and ">" as text, in element text and in attribute values.
        ReadCase{"<ZEVMSG><A>say \"<b>\" ok</A></ZEVMSG>",
                 "<ZEVMSG><A>say \"<b>\" ok</A></ZEVMSG>"},
        ReadCase{"<ZEVMSG><A k=\"a>b\">x</A></ZEVMSG>", "<ZEVMSG><A k=\"a>b\">x</A></ZEVMSG>"},
        // A multi-byte character alone before a tag is text, not a separator.
        ReadCase{"<ZEVMSG><A>\xc3\xa9</A><B>\xa9</B></ZEVMSG>",
                 "<ZEVMSG><A>\xc3\xa9</A><B>\xa9</B></ZEVMSG>"},
        // A truncated text keeps what was read so far.
        ReadCase{"<ZEVMSG><A>1</A><B>2", "<ZEVMSG><A>1</A><B>2</B></ZEVMSG>"}));

TEST(XmlReader, TextWithoutTagsLoadsAsNamelessRoot) {
    CXMLMsg msg;
    EXPECT_TRUE(msg.Load("abc"));
    EXPECT_EQ(msg.Root().Name(), "");
    EXPECT_TRUE(msg.Root().Children().empty());
}

TEST(XmlReader, EmptyTextFailsAndLeavesEmptyMessage) {
    CXMLMsg msg;
    msg.SetValue("A", "1");
    EXPECT_FALSE(msg.Load(""));
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG></ZEVMSG>");
    EXPECT_EQ(XmlLastErrorText(), "Loaded XML string is empty");
}

TEST(XmlReader, VerbatimFlagDecidesWrapping) {
    EXPECT_EQ(Reserialize("<A>1</A><B>2</B>", false), "<ZEVMSG><A>1</A><B>2</B></ZEVMSG>");
    EXPECT_EQ(Reserialize("<A>1</A><B>2</B>", true), "<A>1</A>");
    // Eight characters or fewer are never wrapped.
    EXPECT_EQ(Reserialize("<A>1</A>", false), "<A>1</A>");
}

TEST(XmlReader, WarningsClearTheSuccessFlagButKeepTheTree) {
    CXMLMsg msg;
    EXPECT_FALSE(msg.Load("<ZEVMSG><A>1</A></B>"));
    EXPECT_EQ(XmlLastErrorText(),
              "Warning Element Terminator exists without matching initial Block /B");
    EXPECT_EQ(msg.GetValue("A"), "1");

    EXPECT_FALSE(msg.Load("<ZEVMSG><A>1</A><Bx"));
    EXPECT_EQ(XmlLastErrorText(), "Warning Tag Block is Incomplete");
    EXPECT_EQ(msg.GetValue("A"), "1");
}

TEST(XmlReader, EndTagsMatchByteForByte) {
    // "</a>" does not close "<A>": it is read as a stray end tag and A stays open.
    CXMLMsg msg;
    EXPECT_FALSE(msg.Load("<ZEVMSG><A>1</a><B>2</B></A></ZEVMSG>"));
    EXPECT_EQ(msg.GetValue("B"), "");
    // Names in paths, however, match without regard to case.
    ASSERT_TRUE(msg.Load("<ZEVMSG><A><B>2</B></A></ZEVMSG>"));
    EXPECT_EQ(msg.GetValue("a/b"), "2");
}

TEST(XmlReader, NestingBeyondTheCapFails) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<E>";
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += "</E>";
        return text;
    };
    CXMLMsg msg;
    EXPECT_TRUE(msg.Load(nested(CXML::kMaxDepth)));
    EXPECT_FALSE(msg.Load(nested(CXML::kMaxDepth + 1)));
    EXPECT_NE(XmlLastErrorText().find("nested deeper"), std::string::npos);
    // Unclosed start tags by the hundred thousand must not exhaust the stack either.
    std::string unclosed;
    for (int i = 0; i < 100000; ++i)
        unclosed += "<a>";
    EXPECT_FALSE(msg.Load(unclosed));
}

TEST(XmlReader, LongTextsCrossChunkBoundaries) {
    // Texts and attribute values longer than the reader's 1000-byte chunks.
    const std::string big(4321, 'v');
    const std::string utf8 = std::string(999, 'a') + "\xc3\xa9";
    CXMLMsg msg;
    msg.SetValue("A", big);
    msg.SetValue("B", utf8);
    const std::string text = msg.GetXML();
    CXMLMsg reread;
    ASSERT_TRUE(reread.Load(text));
    EXPECT_EQ(reread.GetValue("A"), big);
    EXPECT_EQ(reread.GetValue("B"), utf8);
    EXPECT_EQ(reread.GetXML(), text);

    ASSERT_TRUE(reread.Load("<ZEVMSG><A k=\"" + big + "\">1</A></ZEVMSG>"));
    ASSERT_EQ(reread.Root().Children().size(), 1u);
    EXPECT_EQ(reread.Root().Children()[0]->Attributes()[0]->Value(), big);
}

TEST(XmlReader, MissingAttributeQuoteStopsTheElement) {
    CXMLMsg msg;
    msg.Load("<ZEVMSG><A>1</A><B k=v>2</B><C>3</C></ZEVMSG>");
    EXPECT_EQ(msg.GetValue("A"), "1");
    EXPECT_EQ(msg.GetValue("C"), "");
}

// A request from a client program may carry tens of thousands of attributes; reading them
// must not take time that grows with the square of their number (it held every other client
// for minutes), and the outcome is the one that adding them one by one gives: sorted by
// name, the last value of a repeated name kept.
TEST(XmlReader, ManyAttributesInAnyOrderReadSortedWithTheLastRepeatKept) {
    constexpr int kCount = 60000;
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i)
        order[i] = i;
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    std::string text = "<ZEVMSG><NP_Cmd";
    for (int i : order)
        text += " a" + std::to_string(i) + "=\"first" + std::to_string(i) + "\"";
    text += " a5=\"again\" a0=\"again\">x</NP_Cmd></ZEVMSG>";

    CXMLMsg msg;
    ASSERT_TRUE(msg.Load(text));
    EXPECT_EQ(msg.GetValue("NP_Cmd"), "x");
    const auto& attributes = msg.Root().Children().at(0)->Attributes();
    ASSERT_EQ(attributes.size(), static_cast<size_t>(kCount));
    EXPECT_TRUE(std::is_sorted(attributes.begin(), attributes.end(),
                               [](const auto& a, const auto& b) { return a->Name() < b->Name(); }));
    std::set<std::string> names;
    for (const auto& attribute : attributes) {
        names.insert(attribute->Name());
        const std::string number = attribute->Name().substr(1);
        const bool repeated = number == "0" || number == "5";
        EXPECT_EQ(attribute->Value(), repeated ? "again" : "first" + number) << attribute->Name();
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kCount));
}

} // namespace
} // namespace pontix
