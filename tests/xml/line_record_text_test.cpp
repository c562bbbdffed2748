#include "xml/line_record_text.h"
#include "xml/xml_message.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace pontix {
namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

// The reply as the tree builds it: records with forced values moved under T8.
std::string ThroughTheTree(const std::vector<Record>& records) {
    CXMLMsg lines;
    for (const Record& record : records) {
        lines.NewLine();
        for (const auto& [name, value] : record)
            lines.SetValue(name, value, true);
    }
    lines.EndLines();
    CXMLMsg reply;
    reply.SetValue("T1", "Y");
    reply.SetSubMsg("T8", std::move(lines));
    return reply.GetXML();
}

std::string WrittenStraight(const std::vector<Record>& records) {
    LineRecordText lines;
    for (const Record& record : records) {
        lines.NewLine();
        for (const auto& [name, value] : record)
            lines.Add(name, value);
    }
    CXMLMsg reply;
    reply.SetValue("T1", "Y");
    return reply.GetXMLWith(lines.TakeElement("T8"));
}

TEST(LineRecordText, WritesWhatTheTreeWouldWrite) {
    const std::vector<std::vector<Record>> lists = {
        {},
        {{}},
        {{{"TA", "plain"}, {"TY", "12"}}},
        {{{"TA", "a & b <c> \"d\""}, {"TZ2", ""}, {"TH", "0"}},
         {{"TA", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5"}, {"TX", "&amp; already"}}},
    };
    for (const auto& records : lists) {
        const std::string straight = WrittenStraight(records);
        EXPECT_EQ(straight, ThroughTheTree(records));
        // And it reads back to the same values.
        CXMLMsg read;
        ASSERT_TRUE(read.Load(straight));
        CXMLMsg t8;
        ASSERT_TRUE(read.GetSubMsg("T8", t8));
        ASSERT_EQ(t8.GetLineCount(), static_cast<int>(records.size()));
        for (const Record& record : records) {
            for (const auto& [name, value] : record)
                EXPECT_EQ(t8.GetValue(name), value) << name;
            t8.NextLine();
        }
    }
}

TEST(LineRecordText, TakingTheElementLeavesTheWriterEmpty) {
    LineRecordText lines;
    lines.NewLine();
    lines.Add("TA", "x");
    EXPECT_EQ(lines.TakeElement("T8"), "<T8><Line><TA>x</TA></Line></T8>");
    EXPECT_EQ(lines.TakeElement("T8"), "<T8></T8>");
}

} // namespace
} // namespace pontix
