#include "xml/xml_message.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

TEST(XmlWriter, NewAndResetMessagesAreAnEmptyRoot) {
    CXMLMsg msg;
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG></ZEVMSG>");
    msg.SetValue("A", "1");
    msg.Reset();
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG></ZEVMSG>");
}

TEST(XmlWriter, EscapesInOrderAndReadsBack) {
    CXMLMsg msg;
    const std::string value = "x<y & \"z\"";
    msg.SetValue("A/B", value);
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><A><B>x&lt;y &amp; &dq;z&dq;</B></A></ZEVMSG>");
    EXPECT_EQ(msg.GetValue("A/B"), value);

    CXMLMsg reread;
    ASSERT_TRUE(reread.Load(msg.GetXML()));
    EXPECT_EQ(reread.GetValue("A/B"), value);
    EXPECT_EQ(reread.GetXML(), msg.GetXML());
}

TEST(XmlWriter, ApostropheAndGreaterThanForms) {
    CXMLMsg msg;
    msg.SetValue("A", "it's > &amp;");
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><A>it's &gt; &amp;amp;</A></ZEVMSG>");
}

TEST(XmlWriter, UnescapesOneLevelAmpLast) {
    CXMLMsg msg;
    ASSERT_TRUE(msg.Load("<ZEVMSG><A>&amp;lt;&lt;&quot;&dq;</A></ZEVMSG>"));
    EXPECT_EQ(msg.GetValue("A"), "&lt;<&quot;\"");
}

TEST(XmlWriter, EmptyValueNeedsForce) {
    CXMLMsg msg;
    msg.SetValue("A", "");
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG></ZEVMSG>");
    msg.SetValue("A", "", true);
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><A></A></ZEVMSG>");
}

TEST(XmlWriter, SetValueReplacesWholeText) {
    CXMLMsg msg;
    msg.SetValue("A", "first");
    msg.SetIntValue("A", -42);
    msg.SetIntValue("B", 0, true);
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><A>-42</A><B>0</B></ZEVMSG>");
}

TEST(XmlWriter, AttributesSortedAndTrimmed) {
    CXMLMsg msg;
    ASSERT_TRUE(msg.Load("<ZEVMSG><E x=\"1\" b=\" two \" x=\"3\">t</E></ZEVMSG>"));
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><E b=\"two\" x=\"3\">t</E></ZEVMSG>");
}

TEST(XmlWriter, TextBeforeChildren) {
    CXMLMsg msg;
    ASSERT_TRUE(msg.Load("<ZEVMSG><A><B>1</B>tail</A></ZEVMSG>"));
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><A>tail<B>1</B></A></ZEVMSG>");
}

} // namespace
} // namespace pontix
