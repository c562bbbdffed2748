#include "xml/xml_message.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace pontix {
namespace {

// A listing-sized message: every record written is read back once, in order, whether the
// list was built here, loaded from its text or taken out of an enclosing element.
constexpr int kRecords = 10000;

std::string BuildListing() {
    CXMLMsg out;
    out.SetIntValue("Count", kRecords);
    for (int i = 0; i < kRecords; ++i) {
        out.NewLine();
        out.SetValue("Name", "entry" + std::to_string(i));
        out.SetIntValue("Size", i * 3);
        if (i % 1000 == 0) {
            // Root values written mid-list go to the record, never to the root.
            out.EndLines();
            out.SetIntValue("Mark" + std::to_string(i), i);
            out.NewLine();
            out.SetValue("Name", "extra" + std::to_string(i));
        }
    }
    out.EndLines();
    return out.GetXML();
}

void ExpectRecordsInOrder(CXMLMsg& in) {
    const int extra = kRecords / 1000;
    ASSERT_EQ(in.GetLineCount(), kRecords + extra);
    int read = 0;
    for (int i = 0; i < kRecords; ++i) {
        ASSERT_FALSE(in.IsLinesEnd()) << "record " << i;
        ASSERT_EQ(in.GetValue("Name"), "entry" + std::to_string(i));
        ASSERT_EQ(in.GetIntValue("Size"), i * 3);
        in.NextLine();
        ++read;
        if (i % 1000 == 0) {
            ASSERT_EQ(in.GetValue("Name"), "extra" + std::to_string(i));
            in.NextLine();
            ++read;
        }
    }
    EXPECT_EQ(read, kRecords + extra);
    EXPECT_TRUE(in.IsLinesEnd());
    EXPECT_EQ(in.GetValue("Name"), ""); // past the end paths start at the root again
}

TEST(XmlLargeList, RecordsComeBackCompleteAndInOrder) {
    const std::string text = BuildListing();
    CXMLMsg loaded;
    ASSERT_TRUE(loaded.Load(text));
    ExpectRecordsInOrder(loaded);

    EXPECT_EQ(loaded.ResetLines(), kRecords + kRecords / 1000);
    ExpectRecordsInOrder(loaded);

    CXMLMsg outer;
    outer.SetXML("Group", text);
    CXMLMsg group;
    ASSERT_TRUE(outer.GetSubMsg("Group", group));
    ExpectRecordsInOrder(group);
}

TEST(XmlLargeList, ReadingFollowsTheMessageWhenItChanges) {
    CXMLMsg msg;
    ASSERT_TRUE(msg.Load(BuildListing()));
    msg.NextLine();
    EXPECT_EQ(msg.GetValue("Name"), "extra0");

    // A new text replaces every record read before.
    ASSERT_TRUE(msg.Load("<ZEVMSG><Line><Name>a</Name></Line><x/><LINE><Name>b</Name></LINE>"
                         "</ZEVMSG>"));
    EXPECT_EQ(msg.GetLineCount(), 2);
    EXPECT_EQ(msg.GetValue("Name"), "a");
    msg.NextLine();
    EXPECT_EQ(msg.GetValue("Name"), "b");

    // Records appended after reading started are found too.
    msg.Root().AddChild(std::make_unique<CXML>("Line"));
    msg.NextLine();
    ASSERT_FALSE(msg.IsLinesEnd());
    EXPECT_EQ(msg.GetValue("Name"), "");
    msg.NewLine();
    msg.SetValue("Name", "d");
    msg.EndLines();
    msg.NextLine();
    EXPECT_EQ(msg.GetValue("Name"), "d");
    msg.NextLine();
    EXPECT_TRUE(msg.IsLinesEnd());

    msg.Reset();
    EXPECT_EQ(msg.GetLineCount(), 0);
    EXPECT_TRUE(msg.IsLinesEnd());
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG></ZEVMSG>");
}

} // namespace
} // namespace pontix
