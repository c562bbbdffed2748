#include "xml/line_record_reader.h"
#include "xml/line_record_text.h"
#include "xml/xml_message.h"

#include <gtest/gtest.h>
#include <string>

namespace pontix {
namespace {

// What the message reader makes of the same content: every record's values by name.
void ExpectSameAsTheTree(std::string_view content, const std::vector<LineRecord>& records) {
    CXMLMsg message;
    ASSERT_TRUE(message.Load("<ZEVMSG><T8>" + std::string(content) + "</T8></ZEVMSG>"));
    CXMLMsg lines;
    ASSERT_TRUE(message.TakeSubMsg("T8", lines));
    ASSERT_EQ(lines.GetLineCount(), static_cast<int>(records.size())) << content;
    lines.ResetLines();
    for (const LineRecord& record : records) {
        for (const auto& [name, text] : record.Values())
            EXPECT_EQ(record.Value(name), lines.GetValue(name)) << content;
        lines.NextLine();
    }
}

TEST(LineRecordReader, ReadsThePlainFormAsTheTreeDoes) {
    LineRecordText written;
    written.NewLine();
    written.Add("TA", "My Documents");
    written.Add("TF", "4D0079");
    written.Add("TX", "2026-12-18 08:00");
    written.NewLine();
    written.Add("TA", "a & <b> \xC3\xA4");
    written.Add("TZ2", "");
    written.Add("ta", "second of the name");
    const std::string element = written.TakeElement("T8");
    const std::string content = element.substr(4, element.size() - 9);
    const auto records = ReadLineRecords(content);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].Value("TA"), "My Documents");
    EXPECT_EQ((*records)[0].Value("tx"), "2026-12-18 08:00");
    EXPECT_EQ((*records)[1].Value("TA"), "a & <b> \xC3\xA4");
    EXPECT_EQ((*records)[1].Value("TZ2"), "");
    EXPECT_EQ((*records)[1].Value("TY"), "");
    ExpectSameAsTheTree(content, *records);
}

TEST(LineRecordReader, LeavesEveryOtherFormToTheTree) {
    const char* refused[] = {
        " <Line><TA>a</TA></Line>",          // blank before a tag
        "<Line> <TA>a</TA></Line>",          // blank between tags
        "<Line><TA>a </TA></Line>",          // a value ending with a blank
        "<Line><TA>\na</TA></Line>",         // a value starting with a line feed
        "<Line><TA>say \"x\"</TA></Line>",   // quotes
        "<Line><TA x=\"1\">a</TA></Line>",   // an attribute
        "<Line><TA/></Line>",                // self-closing
        "<Line><TA><B>x</B></TA></Line>",    // nested
        "<Line><TA>a</TB></Line>",           // a wrong end tag
        "<line><TA>a</TA></line>",           // another spelling of Line
        "<Line><!-- x --><TA>a</TA></Line>", // a comment
        "<Line><TA>a</TA>",                  // cut short
        "<Line><TA>a",                       // cut short
        "<Other></Other>",                   // not a record
    };
    for (const char* content : refused)
        EXPECT_FALSE(ReadLineRecords(content)) << content;
    const auto none = ReadLineRecords("");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(LineRecordReader, SplitsOnlyAMessageThatEndsWithTheOneElement) {
    const auto split = SplitLastElement(
        "<ZEVMSG><T1>Y</T1><NP_LBFFS>9</NP_LBFFS><T8><Line><TA>a</TA></Line></T8></ZEVMSG>", "T8");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->m_head, "<ZEVMSG><T1>Y</T1><NP_LBFFS>9</NP_LBFFS></ZEVMSG>");
    EXPECT_EQ(split->m_content, "<Line><TA>a</TA></Line>");
    const auto empty = SplitLastElement("<ZEVMSG><T1>Y</T1><T8></T8></ZEVMSG>", "T8");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->m_content, "");

    const char* refused[] = {
        "",
        "<ZEVMSG><T1>Y</T1></ZEVMSG>",
        "<ZEVMSG><t8>x</t8><T8></T8></ZEVMSG>", // named twice
        "<ZEVMSG><T8></T8><T1>Y</T1></ZEVMSG>", // not the last child
        "<ZEVMSG><T8 a=\"1\"></T8></ZEVMSG>",   // not plain
        "<OTHER><T8></T8></ZEVMSG>",
        "<ZEVMSG></T8></ZEVMSG>",
    };
    for (const char* message : refused)
        EXPECT_FALSE(SplitLastElement(message, "T8")) << message;
}

} // namespace
} // namespace pontix
