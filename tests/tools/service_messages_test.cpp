// The requests pontixctl builds and the replies it reads, against the tags of the service.
#include "platform/text_encoding.h"
#include "tools/copy_progress.h"
#include "tools/service_replies.h"
#include "tools/service_requests.h"
#include "xml/xml_message.h"

#include <gtest/gtest.h>

namespace pontix::tools {
namespace {

std::string Hex(const std::string& text) {
    return platform::HexFromUtf16(platform::Utf16FromAnsi(text));
}

TEST(ServiceRequests, PathAndRenameRequestsCarryBothFormsOfThePath) {
    const std::string path = "C:\\Grüße\\日本";
    CXMLMsg request;
    ASSERT_TRUE(request.Load(PathRequest("NP_Cmd_Get_File_List", path)));
    EXPECT_EQ(request.GetValue("NP_Cmd"), "NP_Cmd_Get_File_List");
    EXPECT_EQ(request.GetValue("TG"), path);
    EXPECT_EQ(request.GetValue("TF"), Hex(path));
    EXPECT_EQ(platform::AnsiFromUtf16(*platform::Utf16FromHex(request.GetValue("TF"))), path);

    CXMLMsg rename;
    ASSERT_TRUE(rename.Load(RenameRequest("C:\\a", "C:\\b & <c>")));
    EXPECT_EQ(rename.GetValue("NP_Cmd"), "NP_Cmd_Rename");
    EXPECT_EQ(rename.GetValue("TJ"), Hex("C:\\a"));
    EXPECT_EQ(rename.GetValue("TK"), Hex("C:\\b & <c>"));
}

TEST(ServiceRequests, CopyRecordsPutItemAndDestinationInTheTagsOfTheDirection) {
    struct Case {
        CopyDirection direction;
        const char* command;
        const char* itemTag;
        const char* itemHexTag;
        const char* destinationTag;
        const char* destinationHexTag;
        const char* iscp; // "" when the request has none
    };
    const Case cases[] = {
        {CopyDirection::Upload, "NP_Cmd_Local_To_Remote_Async", "T9", "TB", "TA", "TC", ""},
        {CopyDirection::Download, "NP_Cmd_Remote_to_Local_Async", "TA", "TC", "T9", "TB", "N"},
    };
    for (const Case& c : cases) {
        CopyJob job;
        job.direction = c.direction;
        job.destination = "D:\\in box";
        job.noticePipe = "\\\\.\\pipe\\notice-1";
        job.sessionId = "session-7";
        ItemProperties folder;
        folder.attributes = 0x10;
        ItemProperties file;
        file.attributes = 0x20;
        file.size = 0x123456789ULL;
        file.creation = 0x01D0000000000001ULL;
        file.lastAccess = 0x01D0000000000002ULL;
        file.lastWrite = 0x01D0000000000003ULL;
        job.items = {{"C:\\src\\ordner", folder}, {"C:\\src\\größe.bin", file}};

        CXMLMsg request;
        ASSERT_TRUE(request.Load(CopyRequest(job)));
        EXPECT_EQ(request.GetValue("NP_Cmd"), c.command);
        EXPECT_EQ(request.GetValue("NP_CASID"), "session-7");
        EXPECT_EQ(request.GetValue("NP_Up_Notice_NamePipe_Name"), job.noticePipe);
        EXPECT_EQ(request.GetValue("TK4"), "N");
        EXPECT_EQ(request.GetValue("NP_ISCP"), c.iscp);

        CXMLMsg lines;
        ASSERT_TRUE(request.GetSubMsg("T8", lines));
        ASSERT_EQ(lines.GetLineCount(), 2) << c.command;
        for (size_t i = 0; i < job.items.size(); ++i, lines.NextLine()) {
            ASSERT_FALSE(lines.IsLinesEnd());
            EXPECT_EQ(lines.GetValue(c.itemTag), job.items[i].path);
            EXPECT_EQ(lines.GetValue(c.itemHexTag), Hex(job.items[i].path));
            EXPECT_EQ(lines.GetValue(c.destinationTag), job.destination);
            EXPECT_EQ(lines.GetValue(c.destinationHexTag), Hex(job.destination));
            EXPECT_EQ(lines.GetValue("NP_Up_Notice_NamePipe_Name"), job.noticePipe);

            // The properties come back from their own message, split in 32-bit halves.
            CXMLMsg properties;
            ASSERT_TRUE(properties.Load(lines.GetValue("TL")));
            const ItemProperties& p = job.items[i].properties;
            const auto join = [&](const char* high, const char* low) {
                return (static_cast<uint64_t>(std::stoul(properties.GetValue(high))) << 32) |
                       std::stoul(properties.GetValue(low));
            };
            EXPECT_EQ(properties.GetValue("TN"), std::to_string(p.attributes));
            EXPECT_EQ(join("TZ", "TZ1"), p.size);
            EXPECT_EQ(join("TP", "TQ"), p.creation);
            EXPECT_EQ(join("TS", "TT"), p.lastAccess);
            EXPECT_EQ(join("TV", "TW"), p.lastWrite);
        }
    }
}

TEST(ServiceReplies, ListingNamesComeFromTheHexFormWhenItDecodes) {
    CXMLMsg lines;
    lines.NewLine();
    lines.SetValue("TA", "????");
    lines.SetValue("TF", Hex("Ordner ä"));
    lines.SetValue("TN", "16");
    lines.SetValue("TY", "0", true);
    lines.SetValue("TH", "1");
    lines.NewLine();
    lines.SetValue("TA", "big.bin");
    lines.SetValue("TF", "ZZ"); // not hex: the ANSI name stands
    lines.SetValue("TN", "32");
    lines.SetValue("TY", "20971520");
    lines.SetValue("TU", "133000000000000000");
    lines.SetValue("TX", "2026-12-15 04:00");
    lines.SetValue("TH", "0");
    lines.EndLines();
    CXMLMsg reply;
    reply.SetValue("T1", "NP_Exe_Result_Success");
    reply.SetValue("NP_LBFFS", "123456789012");
    reply.SetXML("T8", lines.GetXML());

    const Listing listing = ParseListing(reply.GetXML());
    ASSERT_TRUE(listing.success);
    ASSERT_EQ(listing.items.size(), 2u);
    EXPECT_EQ(listing.items[0].name, "Ordner ä");
    EXPECT_TRUE(listing.items[0].folder);
    EXPECT_EQ(listing.items[1].name, "big.bin");
    EXPECT_FALSE(listing.items[1].folder);
    EXPECT_EQ(listing.items[1].size, 20971520u);
    EXPECT_EQ(listing.items[1].lastWrite, 133000000000000000u);
    EXPECT_EQ(listing.items[1].lastWriteText, "2026-12-15 04:00");
    EXPECT_EQ(listing.freeSpace, 123456789012u);
}

TEST(ServiceReplies, FailedEmptyAndMalformedRepliesAreNotSuccesses) {
    struct Case {
        const char* reply;
        bool answered;
        bool success;
        size_t items;
    };
    const Case cases[] = {
        {"", false, false, 0},
        {"<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>", true, false, 0},
        {"<ZEVMSG><T1>NP_Exe_Result_Success</T1><T8></T8></ZEVMSG>", true, true, 0},
        {"<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>", true, true, 0},
        {"garbage", false, false, 0},
        {"<OTHER><T1>NP_Exe_Result_Success</T1></OTHER>", false, false, 0},
    };
    for (const Case& c : cases) {
        const Listing listing = ParseListing(c.reply);
        EXPECT_EQ(listing.answered, c.answered) << c.reply;
        EXPECT_EQ(listing.success, c.success) << c.reply;
        EXPECT_EQ(listing.items.size(), c.items) << c.reply;
        EXPECT_FALSE(listing.freeSpace) << c.reply;
    }
}

TEST(ServiceReplies, EveryCutOfAListingParsesWithoutReadingPastIt) {
    const std::string full = "<ZEVMSG><T1>NP_Exe_Result_Success</T1><NP_LBFFS>99</NP_LBFFS><T8>"
                             "<Line><TA>a</TA><TF>6100</TF><TN>32</TN><TY>5</TY><TH>0</TH></Line>"
                             "<Line><TA>b</TA><TN>16</TN><TY>0</TY><TH>1</TH></Line></T8></ZEVMSG>";
    ASSERT_EQ(ParseListing(full).items.size(), 2u);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        // A heap copy of exactly the cut, so that a read past it is caught by the sanitizer.
        const std::string part = full.substr(0, cut);
        EXPECT_LE(ParseListing(part).items.size(), 2u) << part;
    }
}

TEST(ServiceReplies, OperationResultsDrivesAndConnectionStatus) {
    const OperationResult failed = ParseOperationResult(
        "<ZEVMSG><T1>NP_Exe_Result_Fail</T1><T2>The file exists &amp; stays</T2></ZEVMSG>");
    EXPECT_TRUE(failed.answered);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.errorText, "The file exists & stays");
    EXPECT_TRUE(ParseOperationResult("<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>").success);
    EXPECT_FALSE(ParseOperationResult("").answered);

    EXPECT_TRUE(DeviceIsRemoved("<ZEVMSG><T1>NP_Exe_Result_Success</T1>"
                                "<NP_Exe_Result_Device_Is_Removed>Y"
                                "</NP_Exe_Result_Device_Is_Removed></ZEVMSG>"));
    EXPECT_FALSE(DeviceIsRemoved("<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"));

    const DriveList drives = ParseDriveList(
        "<ZEVMSG><T1>NP_Exe_Result_Success</T1><T8><Line><TD>3</TD><TA>C:</TA></Line>"
        "<Line><TD>5</TD><TA>D:</TA></Line></T8></ZEVMSG>");
    ASSERT_EQ(drives.drives.size(), 2u);
    EXPECT_EQ(drives.drives[0].name, "C:");
    EXPECT_EQ(DriveTypeName(drives.drives[0].type), "fixed");
    EXPECT_EQ(DriveTypeName(drives.drives[1].type), "CD-ROM");

    const ConnectionStatus on =
        ParseConnectionStatus("<ZEVMSG><NP_Connection_Device_On>Y</NP_Connection_Device_On>"
                              "<NP_Connection_Application_On>Y</NP_Connection_Application_On>"
                              "<NP_Remote_OS_Type>Windows</NP_Remote_OS_Type></ZEVMSG>");
    EXPECT_TRUE(on.deviceOn && on.remoteOn);
    EXPECT_EQ(on.remoteOs, "Windows");
    const ConnectionStatus off = ParseConnectionStatus(
        "<ZEVMSG><NP_Connection_Device_On>Y</NP_Connection_Device_On>"
        "<NP_Connection_Application_On>N</NP_Connection_Application_On></ZEVMSG>");
    EXPECT_TRUE(off.answered && off.deviceOn && !off.remoteOn);
}

TEST(CopyProgress, RateComesOnlyFromByteAmountsWithATime) {
    struct Case {
        const char* text;
        double rate; // negative: none
    };
    const Case cases[] = {
        {"  2.0 Seconds , 50.00 % 20.000 Mbytes", 10.0},
        {"  0.5 Seconds , 10.00 % 512.000 Kbytes", 1.0},
        {"  1.0 Seconds , 10.00 % 1048576 bytes", 1.0},
        {"  4.0 Seconds , 10.00 % 1.000 Gbytes", 256.0},
        {"  2.0 Seconds , 25.00 % 6 Mbytes", -1}, // a count of items, not bytes
        {"  0.0 Seconds , 0.00 % 0 bytes", -1},   // no time yet
        {"  3.0 Seconds ", -1},
        {"", -1},
        {"garbage 1.0 Seconds , 1 % 1.0 Mbytes", -1},
    };
    for (const Case& c : cases) {
        const auto rate = RateFromElapsedText(c.text);
        if (c.rate < 0)
            EXPECT_FALSE(rate) << c.text;
        else
            EXPECT_NEAR(rate.value_or(-1), c.rate, 1e-9) << c.text;
    }
    EXPECT_EQ(FormatProgressLine({"C:\\a.bin", "  2.0 Seconds , 50.00 % 20.000 Mbytes", 1000, 500}),
              "C:\\a.bin  50%  10.0 MB/s");
    EXPECT_EQ(FormatProgressLine({"x", "", 1000, 2000}), "x  100%");
    EXPECT_EQ(FormatProgressLine({"x", "", 0, 7}), "x");
}

} // namespace
} // namespace pontix::tools
