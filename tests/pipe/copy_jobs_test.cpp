#include "client_pipe.h"
#include "pipe/pipe_marker.h"
#include "pipe/pipe_service.h"
#include "pipe/transfer_summary.h"
#include "platform/text_encoding.h"
#include "service_fakes.h"
#include "xml/xml_message.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pontix {
namespace {

constexpr uint32_t kBuffer = 1 << 16;
const std::string kSuccessReply = "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";
const std::string kDriveUpdate =
    "<ExtraXmlCommand>HookAppService</ExtraXmlCommand><ExtraXmlParam><ZEVMSG><NP_Cmd>"
    "NP_Cmd_Get_Drive_Update_Info</NP_Cmd></ZEVMSG></ExtraXmlParam>";

std::string Hex(const std::string& text) {
    return platform::HexFromUtf16(platform::Utf16FromAnsi(text));
}

std::string Value(const std::string& xml, const std::string& path) {
    CXMLMsg message;
    message.Load(xml);
    return message.GetValue(path);
}

// One copy record: the item and the destination in the tags of the direction, and the
// item's properties as the TL text.
struct Record {
    Record(std::string itemPath, std::string destinationPath, uint32_t attributeBits = 0x20,
           uint64_t bytes = 0, std::string pipe = {})
        : item(std::move(itemPath)), destination(std::move(destinationPath)),
          attributes(attributeBits), size(bytes), noticePipe(std::move(pipe)) {}
    std::string item;
    std::string destination;
    uint32_t attributes;
    uint64_t size;
    std::string noticePipe;
};

std::string Properties(const Record& r) {
    CXMLMsg props;
    props.SetValue("TN", std::to_string(r.attributes), true);
    props.SetValue("TZ", std::to_string(r.size >> 32), true);
    props.SetValue("TZ1", std::to_string(r.size & 0xFFFFFFFFu), true);
    props.SetValue("TP", "1", true);
    props.SetValue("TQ", "2", true);
    props.SetValue("TS", "3", true);
    props.SetValue("TT", "4", true);
    props.SetValue("TV", "5", true);
    props.SetValue("TW", "6", true);
    return props.GetXML();
}

std::string CopyRequest(const std::string& command, const std::vector<Record>& records,
                        bool download, const std::string& extra = {}) {
    CXMLMsg lines;
    for (const auto& r : records) {
        lines.NewLine();
        lines.SetValue(download ? "TA" : "T9", r.item, true);
        lines.SetValue(download ? "TC" : "TB", Hex(r.item), true);
        lines.SetValue(download ? "T9" : "TA", r.destination, true);
        lines.SetValue(download ? "TB" : "TC", Hex(r.destination), true);
        lines.SetValue("TL", Properties(r), true);
        lines.SetValue("NP_Up_Notice_NamePipe_Name", r.noticePipe);
    }
    lines.EndLines();
    CXMLMsg request;
    request.SetValue("NP_Cmd", command);
    request.SetXML("T8", lines.GetXML());
    std::string text = request.GetXML();
    text.insert(text.size() - std::string("</ZEVMSG>").size(), extra);
    return text;
}

class CopyJobsTest : public ::testing::Test, protected test::ServiceDoubles {
protected:
    void SetUp() override {
        service.Notifier().SetBusyWaitMs(2000);
        remote.AddFolder("C:\\Dir");
        remote.AddFile("C:\\Dir\\x.txt", 1);
    }

    std::string Serve(const std::string& text) {
        PipeReplyBuffer reply(kBuffer);
        service.Node().ServiceProvider(MarkedMessage(kServiceMarkerKind, text), reply);
        return reply.Text();
    }

    int DriveUpdates() {
        int count = 0;
        for (const auto& [xml, wake] : link.Issued())
            count += xml == kDriveUpdate ? 1 : 0;
        return count;
    }

    PipeService service{trace,
                        link,
                        registry,
                        remote,
                        copier,
                        hostCalls,
                        PipeParams{test::UniquePipeName("jobs"), kBuffer, kBuffer}};
    test::ClientPipe caller{trace, [](const std::string&) { return kSuccessReply; }};
};

TEST_F(CopyJobsTest, UploadHandsTheRecordsToTheCopyDriverAsAPaste) {
    const std::string request =
        CopyRequest("NP_Cmd_Local_To_Remote",
                    {{"C:\\src\\a.txt", "D:\\ignored", 0x20, 0x100000005ull},
                     {"C:\\src\\dir", "D:\\target", 0x10, 0, caller.Name()}},
                    false);
    EXPECT_EQ(Serve(request), kSuccessReply);
    const auto orders = copier.Orders();
    ASSERT_EQ(orders.size(), 1u);
    const CopyOrder& order = orders[0];
    EXPECT_EQ(order.sourceHost, "LocalHost");
    EXPECT_EQ(order.targetHost, "RemoteHost");
    EXPECT_EQ(order.targetPath, "D:\\target"); // the last record's destination
    EXPECT_EQ(order.wideTargetPath, u"D:\\target");
    EXPECT_FALSE(order.jobFlag);
    ASSERT_EQ(order.items.size(), 2u);
    EXPECT_EQ(order.items[0].path, "C:\\src\\a.txt");
    EXPECT_EQ(order.items[0].widePath, u"C:\\src\\a.txt");
    EXPECT_EQ(order.items[0].type, 'F');
    EXPECT_EQ(order.items[0].size, 0x100000005ull);
    EXPECT_EQ(order.items[0].creationTime, (1ull << 32) | 2);
    EXPECT_EQ(order.items[0].lastAccessTime, (3ull << 32) | 4);
    EXPECT_EQ(order.items[0].lastWriteTime, (5ull << 32) | 6);
    EXPECT_EQ(order.items[0].hostTag, "LocalHost");
    EXPECT_EQ(order.items[1].type, 'D');
    EXPECT_EQ(service.State().NoticePipe(), caller.Name());
    EXPECT_EQ(service.State().RegisteredPipes(), std::vector<std::string>{caller.Name()});
    EXPECT_FALSE(service.State().m_copyBusy);
    // The other PC heard of the operation's begin and end.
    const auto issued = link.Issued();
    ASSERT_GE(issued.size(), 2u);
    EXPECT_NE(issued[0].first.find("NP_Cmd_Remote_Is_In_Opeartion"), std::string::npos);
    EXPECT_NE(issued[1].first.find("NP_Cmd_Remote_Finish_Opeartion"), std::string::npos);
}

TEST_F(CopyJobsTest, UploadsOfMuchDataOrOfAFolderRefreshTheOtherPcsDriveLists) {
    struct Case {
        std::vector<Record> records;
        int driveUpdates;
    };
    const std::vector<Case> cases = {
        {{{"C:\\a", "D:\\t", 0x20, 10000000},
          {"C:\\b", "D:\\t", 0x20, 10000000},
          {"C:\\c", "D:\\t", 0x20, 10000000}},
         1},
        {{{"C:\\a", "D:\\t", 0x20, 20971520}}, 0},
        {{{"C:\\d", "D:\\t", 0x10, 0}}, 1},
    };
    for (const auto& c : cases) {
        link.ClearIssued();
        Serve(CopyRequest("NP_Cmd_Local_To_Remote", c.records, false));
        EXPECT_EQ(DriveUpdates(), c.driveUpdates) << c.records.size();
    }
}

TEST_F(CopyJobsTest, DownloadTakesTheOtherTagsAndTheJobFlag) {
    for (const auto& [iscp, flag] :
         std::vector<std::pair<std::string, bool>>{{"Y", true}, {"N", false}}) {
        const std::string request =
            CopyRequest("NP_Cmd_Remote_to_Local", {{"C:\\Dir\\x.txt", "/home/me"}}, true,
                        "<TK4>Y</TK4><NP_ISCP>" + iscp + "</NP_ISCP>");
        EXPECT_EQ(Serve(request), kSuccessReply);
        const CopyOrder order = copier.Orders().back();
        EXPECT_EQ(order.sourceHost, "RemoteHost");
        EXPECT_EQ(order.targetHost, "LocalHost");
        EXPECT_EQ(order.items.at(0).path, "C:\\Dir\\x.txt");
        EXPECT_EQ(order.targetPath, "/home/me");
        EXPECT_EQ(order.jobFlag, flag);
        EXPECT_TRUE(order.noProgress);
    }
    EXPECT_EQ(DriveUpdates(), 0);
}

TEST_F(CopyJobsTest, SuccessfulCopiesLeaveATransferSummaryRefusedOnesDoNot) {
    CopyOutcome outcome;
    outcome.filesDone = 2;
    outcome.foldersDone = 1;
    outcome.bytesDone = 512;
    copier.SetOutcome(outcome);
    Serve(CopyRequest("NP_Cmd_Local_To_Remote", {{"C:\\a", "D:\\t"}}, false));
    ASSERT_EQ(service.State().TransferSummaries().size(), 1u);
    EXPECT_EQ(
        service.State().TransferSummaries()[0].rfind("[1 folders,2 files   ],[512 bytes],", 0), 0u)
        << service.State().TransferSummaries()[0];

    // Within the other PC the copy driver refuses: the command still answers Success.
    EXPECT_EQ(Serve(CopyRequest("NP_Cmd_Remote_to_Remote", {{"C:\\Dir\\x.txt", "C:\\y"}}, false)),
              kSuccessReply);
    EXPECT_EQ(copier.Orders().back().sourceHost, "RemoteHost");
    EXPECT_EQ(service.State().TransferSummaries().size(), 1u);
}

TEST_F(CopyJobsTest, WithoutTheDestinationExplorerNothingIsCopiedAndNoFinishNoticeIsSent) {
    copier.remoteExplorer = false;
    const std::string request =
        CopyRequest("NP_Cmd_Local_To_Remote_Async", {{"C:\\a", "D:\\t", 0x20, 1, caller.Name()}},
                    false, "<NP_CASID>s1</NP_CASID>");
    EXPECT_EQ(Serve(request), kSuccessReply);
    service.Jobs().WaitJobs();
    EXPECT_TRUE(copier.Orders().empty());
    EXPECT_TRUE(caller.Notices().empty());
}

TEST_F(CopyJobsTest, AsyncJobsTellTheCallerWhenTheyAreDone) {
    struct Case {
        std::string request;
        std::string finish;
    };
    const std::string casid = "<NP_CASID>sess-7</NP_CASID>";
    const std::string pipe =
        "<NP_Up_Notice_NamePipe_Name>" + caller.Name() + "</NP_Up_Notice_NamePipe_Name>";
    const std::vector<Case> cases = {
        {CopyRequest("NP_Cmd_Local_To_Remote_Async", {{"C:\\a", "D:\\t", 0x20, 1, caller.Name()}},
                     false, casid),
         "NP_Cmd_Local_To_Remote_Finish"},
        {CopyRequest("NP_Cmd_Remote_to_Local_Async",
                     {{"C:\\Dir\\x.txt", "/home", 0x20, 1, caller.Name()}}, true,
                     casid + "<NP_ISCP>Y</NP_ISCP>"),
         "NP_Cmd_Remote_to_Local_Finish"},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Delete_File_Async</NP_Cmd><TG></TG><TF>" + Hex("C:\\Dir\\x.txt") +
             "</TF>" + casid + pipe + "</ZEVMSG>",
         "NP_Cmd_Delete_File_Async_Finish"},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Delete_Folder_Async</NP_Cmd><TG>C:\\Dir</TG>" + casid + pipe +
             "</ZEVMSG>",
         "NP_Cmd_Delete_Folder_Async_Finish"},
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Value(Serve(c.request), "T1"), "NP_Exe_Result_Success");
        service.Jobs().WaitJobs();
        const auto notices = caller.Notices();
        ASSERT_EQ(notices.size(), seen + 1) << c.finish;
        EXPECT_EQ(notices.back(),
                  "<ZEVMSG><NP_Cmd>" + c.finish + "</NP_Cmd><NP_CASID>sess-7</NP_CASID></ZEVMSG>");
        seen = notices.size();
    }
    EXPECT_TRUE(copier.Orders().at(1).jobFlag);
    EXPECT_FALSE(remote.Exists("C:\\Dir"));
    const auto calls = remote.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DeleteOneFile C:\\Dir\\x.txt"), calls.end());
}

TEST_F(CopyJobsTest, AFinishNoticeThatIsNotAcknowledgedIsSent21Times) {
    caller.SetAnswer(
        [](const std::string&) { return "<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>"; });
    Serve("<ZEVMSG><NP_Cmd>NP_Cmd_Delete_File_Async</NP_Cmd><TG>C:\\Dir\\x.txt</TG>"
          "<NP_CASID>s</NP_CASID><NP_Up_Notice_NamePipe_Name>" +
          caller.Name() + "</NP_Up_Notice_NamePipe_Name></ZEVMSG>");
    service.Jobs().WaitJobs();
    EXPECT_EQ(caller.Notices().size(), 21u);

    // With the other PC off line nobody is told.
    link.remoteAppOn = false;
    Serve("<ZEVMSG><NP_Cmd>NP_Cmd_Delete_File_Async</NP_Cmd><TG>C:\\Dir\\x.txt</TG>"
          "<NP_Up_Notice_NamePipe_Name>" +
          caller.Name() + "</NP_Up_Notice_NamePipe_Name></ZEVMSG>");
    service.Jobs().WaitJobs();
    EXPECT_EQ(caller.Notices().size(), 21u);
}

TEST_F(CopyJobsTest, DeviceFlagIsAddedWhenTheLinkAndTheOtherProgramAreBothGone) {
    link.connected = false;
    link.remoteAppOn = false;
    const std::string reply = Serve(CopyRequest("NP_Cmd_Local_To_Remote_Async", {}, false));
    EXPECT_EQ(Value(reply, "NP_Exe_Result_Device_Is_Removed"), "Y");
    service.Jobs().WaitJobs();
    link.connected = true;
    EXPECT_EQ(Value(Serve(CopyRequest("NP_Cmd_Remote_to_Local_Async", {}, true)),
                    "NP_Exe_Result_Device_Is_Removed"),
              "");
    service.Jobs().WaitJobs();
}

TEST_F(CopyJobsTest, CopyWaitsWhileTheOtherPcReportsAnOperationAndIsDroppedWhenItGoesOff) {
    service.State().m_remoteOperation = true;
    std::thread otherPc([this] {
        // The report ends once the copy is seen waiting.
        while (copier.Orders().empty() && service.State().m_remoteOperation) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            service.State().m_remoteOperation = false;
        }
    });
    EXPECT_EQ(Serve(CopyRequest("NP_Cmd_Local_To_Remote", {{"C:\\a", "D:\\t"}}, false)),
              kSuccessReply);
    otherPc.join();
    EXPECT_EQ(copier.Orders().size(), 1u);

    // The other program goes off line during the wait: no copy, and the report is forgotten.
    service.State().m_remoteOperation = true;
    std::thread leaving([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link.remoteAppOn = false;
    });
    const std::string reply =
        Serve(CopyRequest("NP_Cmd_Remote_to_Local", {{"C:\\Dir\\x.txt", "/tmp"}}, true));
    leaving.join();
    EXPECT_EQ(Value(reply, "T1"), "");
    EXPECT_EQ(copier.Orders().size(), 1u);
    EXPECT_FALSE(service.State().m_remoteOperation);
}

TEST_F(CopyJobsTest, TrashWaitEndsWhenTheOtherPcReportsItsEndOrGoesOff) {
    std::thread otherPc([this] {
        while (!service.State().m_trashWait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        service.State().m_trashWait = false;
    });
    EXPECT_EQ(Serve("<ZEVMSG><NP_Cmd>NP_Cmd_Move_File_To_Trash</NP_Cmd><TG>C:\\a</TG></ZEVMSG>"),
              kSuccessReply);
    otherPc.join();
    ASSERT_FALSE(link.Issued().empty());
    EXPECT_NE(link.Issued().back().first.find("NP_Cmd_Move_File_To_Trash"), std::string::npos);

    std::thread leaving([this] {
        while (!service.State().m_trashWait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        link.deviceOn = false;
    });
    EXPECT_EQ(Serve("<ZEVMSG><NP_Cmd>NP_Cmd_Move_File_To_Trash</NP_Cmd></ZEVMSG>"), kSuccessReply);
    leaving.join();
}

TEST_F(CopyJobsTest, PipeDownloadSendsDataToTheClientOnlyForItsOwnJob) {
    Serve(CopyRequest("NP_Cmd_Remote_to_Local_Pipe", {{"C:\\Dir\\x.txt", "/tmp"}}, true,
                      "<NP_ISCP>Y</NP_ISCP>"));
    ASSERT_EQ(copier.Orders().size(), 1u);
    EXPECT_FALSE(copier.Orders()[0].jobFlag);
    EXPECT_FALSE(service.State().m_bPipelineSend);
}

TEST(TransferSummaryTest, AmountsAndRatesAreWrittenInTheirUnits) {
    struct Case {
        uint64_t bytes;
        uint64_t ms;
        std::string amount;
        std::string rate;
    };
    for (const Case& c :
         std::vector<Case>{{0, 1000, "[0 bytes],", "[ 0.000 Kbytes/Sec]"},
                           {1536, 2000, "[1.500 Kbytes],", "[ 0.750 Kbytes/Sec]"},
                           {3145728, 1000, "[3.000 Mbytes],", "[ 3.000 Mbytes/Sec]"},
                           {1073741824, 0, "[1.000 Gbytes],", "[ 1024000.000 Mbytes/Sec]"},
                           {0x100000000ull, 4000, "[4.000 Gbytes],", "[ 1024.000 Mbytes/Sec]"}}) {
        EXPECT_EQ(FormatTransferAmount(c.bytes), c.amount);
        EXPECT_EQ(FormatTransferRate(c.bytes, c.ms), c.rate);
    }
    EXPECT_EQ(FormatTransferSummary(3, 12, 1536, 2000),
              "[3 folders,12 files  ],[1.500 Kbytes],[ 0.750 Kbytes/Sec],2.00 seconds");
    EXPECT_EQ(FormatTransferSummary(0, 0, 0, 0),
              "[0 folders,0 files   ],[0 bytes],[ 0.000 Kbytes/Sec],0.00 seconds");
}

TEST(TransferSummaryTest, TheListKeepsTheNewestHundred) {
    ServiceState state;
    for (int i = 0; i < 105; ++i)
        state.AddTransferSummary(std::to_string(i));
    const auto list = state.TransferSummaries();
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list.front(), "104");
    EXPECT_EQ(list.back(), "5");
}

} // namespace
} // namespace pontix
