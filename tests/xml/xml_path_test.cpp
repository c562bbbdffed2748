#include "xml/xml_message.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

TEST(XmlPath, RelativeAndAbsoluteFormsNameTheSameElement) {
    CXMLMsg msg;
    msg.SetValue("Group/SrcPathW", "41");
    EXPECT_EQ(msg.GetValue("/ZEVMSG/Group/SrcPathW"), "41");
    // Without the leading slash ZEVMSG is an ordinary child name.
    msg.SetValue("ZEVMSG/Group/SrcPathW", "42");
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><Group><SrcPathW>41</SrcPathW></Group>"
                            "<ZEVMSG><Group><SrcPathW>42</SrcPathW></Group></ZEVMSG></ZEVMSG>");
}

struct BadPath {
    const char* path;
    const char* error;
};

class XmlBadPaths : public ::testing::TestWithParam<BadPath> {};

TEST_P(XmlBadPaths, FailWithTheirTextAndChangeNothing) {
    CXMLMsg msg;
    msg.SetValue("A", "1");
    XmlClearLastError();
    EXPECT_FALSE(msg.SetValue(GetParam().path, "x"));
    EXPECT_FALSE(XmlLastSucceeded());
    EXPECT_EQ(XmlLastErrorText(), GetParam().error);
    EXPECT_EQ(msg.GetValue(GetParam().path), "");
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><A>1</A></ZEVMSG>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlBadPaths,
    ::testing::Values(BadPath{"", "TagName should not be empty string"},
                      BadPath{"A/", "TagName format error"}, BadPath{"/", "TagName format error"},
                      BadPath{"/Other/A", "The root tag should be \"/ZEVMSG\""},
                      BadPath{"/zevmsg/A", "The root tag should be \"/ZEVMSG\""},
                      BadPath{"A//B", "No Valid Tag Name"}));

TEST(XmlPath, IndexesSelectAndCreate) {
    CXMLMsg msg;
    msg.SetValue("Item[2]", "third");
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><Item></Item><Item></Item><Item>third</Item></ZEVMSG>");
    msg.SetValue("Item[0]", "first");
    msg.SetValue("item", "first again"); // no index: the first match, any case
    EXPECT_EQ(msg.GetValue("Item[0]"), "first again");
    EXPECT_EQ(msg.GetValue("ITEM[-2]"), "third");
    EXPECT_EQ(msg.GetValue("Item[3]"), "");
    // "[-2]" creates one more element when none matches; "[-1]" creates nothing.
    msg.SetValue("Other[-2]", "o");
    msg.SetValue("Item[4]", "fifth");
    EXPECT_FALSE(msg.SetValue("None[-1]", "n"));
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><Item>first again</Item><Item></Item><Item>third</Item>"
                            "<Other>o</Other><Item></Item><Item>fifth</Item></ZEVMSG>");
}

TEST(XmlPath, NumbersReadLikeAtoi) {
    CXMLMsg msg;
    ASSERT_TRUE(msg.Load("<ZEVMSG><A>12abc</A><B>x</B><C> -7</C><D>99999999999</D></ZEVMSG>"));
    EXPECT_EQ(msg.GetIntValue("A"), 12);
    EXPECT_EQ(msg.GetIntValue("B"), 0);
    EXPECT_EQ(msg.GetIntValue("C"), -7);
    EXPECT_EQ(msg.GetIntValue("Missing"), 0);
}

TEST(XmlInsert, OnlyAZevmsgFragmentInsertsSiblings) {
    CXMLMsg msg;
    msg.SetValue("T", "", true);
    EXPECT_TRUE(msg.InsertXML("T", "<B>1</B><C>2</C>"));
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><T><B>1</B></T></ZEVMSG>");
    msg.Reset();
    EXPECT_TRUE(msg.SetXML("T", "<ZEVMSG><B>1</B><C k=\"v\">2</C></ZEVMSG>"));
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><T><B>1</B><C k=\"v\">2</C></T></ZEVMSG>");
}

TEST(XmlInsert, MovingASubMessageInGivesWhatItsTextWouldGive) {
    const auto lines = [] {
        CXMLMsg built;
        for (const char* name : {"a.txt", "b&c.txt"}) {
            built.NewLine();
            built.SetValue("TA", name, true);
            built.SetValue("TN", "32", true);
        }
        built.EndLines();
        return built.GetXML();
    };
    const std::string fragments[] = {lines(), "<ZEVMSG></ZEVMSG>",
                                     "<Item k=\"v\">1<B>2</B></Item>"};
    for (const std::string& fragment : fragments) {
        CXMLMsg byText;
        byText.SetValue("T1", "ok");
        byText.SetXML("Reply/T8", fragment);
        CXMLMsg moved;
        moved.SetValue("T1", "ok");
        CXMLMsg source;
        source.SetVerbatim(true);
        source.Load(fragment);
        EXPECT_TRUE(moved.SetSubMsg("Reply/T8", std::move(source)));
        EXPECT_EQ(moved.GetXML(), byText.GetXML());
        EXPECT_EQ(source.GetXML(), "<ZEVMSG></ZEVMSG>");

        // And back out: the copy is the element the text would have given.
        CXMLMsg out;
        ASSERT_TRUE(moved.GetSubMsg("Reply/T8", out));
        const std::string whole = byText.GetXML();
        const size_t t8 = whole.find("<T8>");
        EXPECT_EQ(out.GetXML(), whole.substr(t8, whole.find("</Reply>") - t8));
    }
    CXMLMsg reply;
    CXMLMsg source;
    source.SetVerbatim(true);
    source.Load(fragments[0]);
    reply.SetSubMsg("T8", std::move(source));
    CXMLMsg records;
    ASSERT_TRUE(reply.GetSubMsg("T8", records));
    ASSERT_EQ(records.ResetLines(), 2);
    EXPECT_EQ(records.GetValue("TA"), "a.txt");
    records.NextLine();
    EXPECT_EQ(records.GetValue("TA"), "b&c.txt");
}

TEST(XmlInsert, MissingTargetIsNotCreated) {
    CXMLMsg msg;
    EXPECT_FALSE(msg.InsertXML("Nowhere", "<B>1</B>"));
    EXPECT_EQ(XmlLastErrorText(), "Tag not found");
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG></ZEVMSG>");
}

TEST(XmlSubMsg, TakesAnElementAsItsRoot) {
    CXMLMsg msg;
    msg.SetValue("Op", "copy");
    msg.SetValue("Group/Line[0]/Name", "a.txt");
    msg.SetValue("Group/Line[1]/Name", "b.txt");
    CXMLMsg group;
    ASSERT_TRUE(msg.GetSubMsg("Group", group));
    EXPECT_EQ(group.Root().Name(), "Group");
    EXPECT_FALSE(group.IsVerbatim());
    EXPECT_EQ(group.GetLineCount(), 2);
    EXPECT_EQ(group.GetValue("Name"), "a.txt");
    group.NextLine();
    EXPECT_EQ(group.GetValue("Name"), "b.txt");

    // A sub-message of a non-ZEVMSG root is re-wrapped by EnsureRoot.
    group.EnsureRoot();
    EXPECT_EQ(group.GetXML(), "<ZEVMSG><Group><Line><Name>a.txt</Name></Line>"
                              "<Line><Name>b.txt</Name></Line></Group></ZEVMSG>");

    EXPECT_FALSE(msg.GetSubMsg("Missing", group));
    EXPECT_EQ(group.GetXML(), "<ZEVMSG></ZEVMSG>");

    // Taken instead of copied, the element reads the same and stays behind empty.
    CXMLMsg taken;
    ASSERT_TRUE(msg.TakeSubMsg("Group", taken));
    EXPECT_EQ(taken.Root().Name(), "Group");
    EXPECT_FALSE(taken.IsVerbatim());
    ASSERT_EQ(taken.ResetLines(), 2);
    EXPECT_EQ(taken.GetValue("Name"), "a.txt");
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><Op>copy</Op><Group></Group></ZEVMSG>");
    EXPECT_FALSE(msg.TakeSubMsg("Missing", taken));
    EXPECT_EQ(taken.GetXML(), "<ZEVMSG></ZEVMSG>");
}

TEST(XmlLines, BuildingAndReadingRecords) {
    CXMLMsg out;
    out.SetValue("Count", "2");
    out.NewLine();
    out.SetValue("X", "1");
    out.NewLine();
    out.SetValue("X", "2");
    out.EndLines();
    out.SetValue("After", "y");
    EXPECT_EQ(out.GetXML(), "<ZEVMSG><Count>2</Count><Line><X>1</X></Line><Line><X>2</X></Line>"
                            "<After>y</After></ZEVMSG>");

    CXMLMsg in;
    ASSERT_TRUE(in.Load(out.GetXML()));
    EXPECT_EQ(in.CurrentLine(), 1);
    EXPECT_EQ(in.GetValue("X"), "1");
    // While a line is current, values beside the lines are out of reach.
    EXPECT_EQ(in.GetValue("Count"), "");
    in.NextLine();
    EXPECT_FALSE(in.IsLinesEnd());
    EXPECT_EQ(in.GetValue("X"), "2");
    in.NextLine();
    EXPECT_TRUE(in.IsLinesEnd());
    EXPECT_EQ(in.GetValue("Count"), "2");
    EXPECT_EQ(in.ResetLines(), 2);
    EXPECT_EQ(in.GetValue("/ZEVMSG/X"), "1");
}

TEST(XmlLines, MessageWithoutLinesIsAtItsEnd) {
    CXMLMsg msg;
    ASSERT_TRUE(msg.Load("<ZEVMSG><line>1</line><A>2</A></ZEVMSG>"));
    EXPECT_EQ(msg.GetLineCount(), 1); // "line" counts, without regard to case
    msg.Reset();
    EXPECT_EQ(msg.ResetLines(), 0);
    EXPECT_TRUE(msg.IsLinesEnd());
}

} // namespace
} // namespace pontix
