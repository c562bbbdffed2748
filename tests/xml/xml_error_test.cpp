#include "support/scratch_dir.h"
#include "xml/xml_message.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace pontix {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kStars = "/***************************************/ \n";

TEST(XmlErrorRecord, IsKeptPerThread) {
    CXMLMsg mine;
    mine.GetValue("A/");
    ASSERT_EQ(XmlLastErrorText(), "TagName format error");

    std::string seenByOther;
    bool otherSucceeded = false;
    std::thread other([&] {
        CXMLMsg theirs;
        otherSucceeded = theirs.Load("<ZEVMSG><A>1</A></ZEVMSG>");
        theirs.GetValue("");
        seenByOther = XmlLastErrorText();
    });
    other.join();
    EXPECT_TRUE(otherSucceeded);
    EXPECT_EQ(seenByOther, "TagName should not be empty string");
    EXPECT_EQ(XmlLastErrorText(), "TagName format error");
    EXPECT_FALSE(XmlLastSucceeded());
}

TEST(XmlErrorLog, RefusedFragmentIsLoggedAsTwoEntries) {
    test::ScratchDir dir("xmllog");
    CXMLMsg msg(XmlErrorLog::InFolder(dir.path()));
    msg.SetValue("T", "", true);
    EXPECT_FALSE(msg.InsertXML("T", "not xml"));
    EXPECT_EQ(XmlLastErrorText(), "No Valid Tag Name");
    EXPECT_EQ(ReadAll(dir / "XMLErrorlog.txt"),
              kStars + "T\n" + kStars + kStars + "not xml\n" + kStars);

    msg.InsertXMLWithoutLog("T", "still not xml");
    EXPECT_EQ(ReadAll(dir / "XMLErrorlog.txt"),
              kStars + "T\n" + kStars + kStars + "not xml\n" + kStars);
}

TEST(XmlErrorLog, UnwritableLogNeverFailsTheCaller) {
    test::ScratchDir dir("xmllog");
    CXMLMsg msg(XmlErrorLog(dir / "missing-folder" / "XMLErrorlog.txt"));
    msg.SetValue("T", "", true);
    EXPECT_FALSE(msg.InsertXML("T", ""));
    EXPECT_EQ(msg.GetXML(), "<ZEVMSG><T></T></ZEVMSG>");
}

TEST(XmlFile, SaveAndLoadRoundTrip) {
    test::ScratchDir dir("xmlfile");
    const std::string file = (dir / "msg.xml").string();
    CXMLMsg out;
    out.SetValue("A/B", "v \"q\"");
    ASSERT_TRUE(out.SaveFile(file));
    EXPECT_EQ(ReadAll(file), out.GetXML());

    CXMLMsg in;
    ASSERT_TRUE(in.LoadFile(file));
    EXPECT_EQ(in.GetValue("A/B"), "v \"q\"");
    in.SetValue("A/C", "2");
    ASSERT_TRUE(in.SaveFile()); // back to the file it read
    EXPECT_EQ(ReadAll(file), "<ZEVMSG><A><B>v &dq;q&dq;</B><C>2</C></A></ZEVMSG>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(XmlFile, FailuresHaveTheirTexts) {
    test::ScratchDir dir("xmlfile");
    CXMLMsg msg;
    EXPECT_FALSE(msg.LoadFile(""));
    EXPECT_EQ(XmlLastErrorText(), "Input XML file name is empty");
    EXPECT_FALSE(msg.LoadFile((dir / "none.xml").string()));
    EXPECT_EQ(XmlLastErrorText(), "Fail to open input XML file");
    EXPECT_FALSE(msg.SaveFile()); // no file was loaded
    EXPECT_FALSE(msg.SaveFile((dir / "no" / "such.xml").string()));
}

TEST(XmlFile, FileReaderDiffersFromMemoryReader) {
    test::ScratchDir dir("xmlfile");
    const auto file = dir / "in.xml";
    std::ofstream(file, std::ios::binary) << "<ZEVMSG><A>x\n</A></B>";
    CXMLMsg msg(XmlErrorLog::InFolder(dir.path()));
    EXPECT_FALSE(msg.LoadFile(file.string()));
    EXPECT_EQ(XmlLastErrorText(),
              "Warning Element Terminator exists without matching initial Block /B");
    // A final line feed becomes a blank in the file reader; the stray end tag is logged.
    EXPECT_EQ(msg.GetValue("A"), "x ");
    EXPECT_EQ(ReadAll(dir / "XMLErrorlog.txt"), "</B>\n");

    CXMLMsg memory;
    memory.Load("<ZEVMSG><A>x\n</A></ZEVMSG>");
    EXPECT_EQ(memory.GetValue("A"), "x");
}

} // namespace
} // namespace pontix
