#include "client_pipe.h"
#include "pipe/pipe_client.h"
#include "pipe/pipe_marker.h"
#include "pipe/pipe_service.h"
#include "pipe_test_support.h"
#include "platform/text_encoding.h"
#include "service_fakes.h"
#include "xml/xml_message.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pontix {
namespace {

constexpr uint32_t kWait = 10000;
constexpr uint32_t kBuffer = 1 << 16;

std::string Hex(const std::string& text) {
    return platform::HexFromUtf16(platform::Utf16FromAnsi(text));
}

std::string Request(const std::string& command, const std::string& body = {}) {
    return "<ZEVMSG><NP_Cmd>" + command + "</NP_Cmd>" + body + "</ZEVMSG>";
}

// One complete service on a pipe of its own, with the link, the other PC's files, the copy
// driver and the registry as test doubles.
class ServerNodeTest : public ::testing::Test, protected test::ServiceDoubles {
protected:
    void SetUp() override {
        remote.AddFolder("C:\\Docs");
        remote.AddFolder("C:\\Docs\\Sub");
        remote.AddFolder("C:\\Empty");
        remote.AddFile("C:\\Docs\\a.txt", 10);
        remote.AddFile("C:\\Docs\\Sub\\b.txt", 20);
        remote.AddFile("C:\\Docs\\Sub\\c.txt", 30);
        remote.AddFile("C:\\top.txt", 5);
        remote.SetDrives({{"A:", u"A:", 2},
                          {"C:", u"C:", 3},
                          {"E:", u"E:", 2},
                          {"N:", u"N:", 4},
                          {"R:", u"R:", 5},
                          {"M:", u"M:", 6}});
        service.Notifier().SetBusyWaitMs(2000);
    }

    // Serves the request as the listener would, with the service marker.
    std::string Serve(const std::string& text, uint32_t bufferSize = kBuffer) {
        PipeReplyBuffer reply(bufferSize);
        service.Node().ServiceProvider(MarkedMessage(kServiceMarkerKind, text), reply);
        return reply.Text();
    }

    std::string Value(const std::string& xml, const std::string& path) {
        CXMLMsg message;
        message.Load(xml);
        return message.GetValue(path);
    }

    test::FakeModuleHost modules;
    std::string pipeName = test::UniquePipeName("svc");
    PipeService service{
        trace,   link, registry, remote, copier, hostCalls, PipeParams{pipeName, kBuffer, kBuffer},
        &modules};
};

struct CommandCase {
    std::string request;
    std::string reply;
};

TEST_F(ServerNodeTest, CommandsWithFixedRepliesAnswerAsTheVocabularySays) {
    link.peerMode = 32;
    link.framesRead = 4711;
    const std::vector<CommandCase> cases = {
        {Request("NP_Cmd_Check_For_Heartbeat"),
         "<ZEVMSG><NP_Server_Is_Live>Y</NP_Server_Is_Live></ZEVMSG>"},
        {Request("NP_Cmd_Show"), "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Hide"), "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Register_Customer_Name_Pipe",
                 "<NP_Customer_Name_Pipe_Value>\\\\.\\pipe\\me</NP_Customer_Name_Pipe_Value>"
                 "<NP_Customer_Window_Handle_Value>77</NP_Customer_Window_Handle_Value>"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1><TRANSFER_SPEED_REMOTE>1</TRANSFER_SPEED_REMOTE>"
         "<TRANSFER_SPEED_LOCAL>0</TRANSFER_SPEED_LOCAL></ZEVMSG>"},
        {Request("NP_Cmd_Block_Pontix_Traffic"), "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Resume_Pontix_Traffic"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_User_Cancel_Operation"),
         "<ZEVMSG><T1>NP_Exe_Result_Fail</T1><T2>no copy is running</T2></ZEVMSG>"},
        {Request("NP_Cmd_Post_Send_Confirm_Answer"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Check_Remote_Online"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1><NP_Cmd_Remote_Is_Online>Y</"
         "NP_Cmd_Remote_Is_Online>"
         "<NP_Remote_OS_Type>Linux</NP_Remote_OS_Type></ZEVMSG>"},
        {Request("NP_Cmd_Check_Net_Mode"), "<ZEVMSG></ZEVMSG>"},
        {Request("NP_Cmd_Check_Connection_Status"),
         "<ZEVMSG><NP_Connection_Device_On>Y</NP_Connection_Device_On>"
         "<NP_Connection_Application_On>Y</NP_Connection_Application_On>"
         "<NP_Remote_OS_Type>Linux</NP_Remote_OS_Type></ZEVMSG>"},
        {Request("Cmd_Check_Pure_Conn_Status"),
         "<ZEVMSG><NP_Connection_Device_On>Y</NP_Connection_Device_On>"
         "<NP_Connection_Application_On>Y</NP_Connection_Application_On>"
         "<NP_Remote_OS_Type>Linux</NP_Remote_OS_Type></ZEVMSG>"},
        {Request("Cmd_Get_Tx_Rx_Count"),
         "<ZEVMSG><Tag_Tx_Rx_Count>4711</Tag_Tx_Rx_Count></ZEVMSG>"},
        {Request("NP_Cmd_Check_Remote_Doing_File_Opeartion"), "<ZEVMSG></ZEVMSG>"},
        {Request("NP_Cmd_Get_Remote_OS_Type"),
         "<ZEVMSG><NP_Remote_OS_Type>Linux</NP_Remote_OS_Type></ZEVMSG>"},
        {Request("NP_Cmd_Get_Latest_Misc_Info"), "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Get_Drive_Update_Info"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Issue_Request_To_Remote",
                 "<NP_Local_Request_Info_2><ZEVMSG><X>1</X></ZEVMSG></NP_Local_Request_Info_2>"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Issue_Request_To_Remote_Long",
                 "<NP_Local_Request_Info_2><ZEVMSG><X>1</X></ZEVMSG></NP_Local_Request_Info_2>"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Invoke_Dll_Module",
                 "<NP_Function_Dll_Name>QRN001.DLL</NP_Function_Dll_Name>"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Rescan_Dll_Module"), "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Delete_File_Async", "<TG>C:\\none</TG>"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        {Request("NP_Cmd_Delete_Folder_Async", "<TG>C:\\none</TG>"),
         "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>"},
        // No reply text: unknown commands, other letter case, and the commands that answer
        // later or never.
        {Request("np_cmd_show"), ""},
        {Request("NP_Cmd_No_Such_Command"), ""},
        {"<ZEVMSG></ZEVMSG>", ""},
        {Request("np_cmd_issue_request_to_remote_long"), ""},
        {Request("NP_Cmd_Exit_Pontix"), ""},
        {Request("NP_Cmd_Query_Remote_Logon_User_Info"), ""},
        {Request("NP_Cmd_Validate_User_Logon_Info"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Serve(c.request), c.reply) << c.request;
    service.Jobs().WaitJobs();
}

TEST_F(ServerNodeTest, StateQueriesFollowTheLinkAndTheServiceState) {
    struct Case {
        int peerMode;
        bool remoteOn;
        bool deviceOn;
        bool network;
        bool operation;
        std::string osType;
    };
    for (const Case& c : std::vector<Case>{{3, true, true, true, true, "Windows"},
                                           {16, true, false, false, false, "Mac"},
                                           {32, false, true, false, true, "Linux"}}) {
        link.peerMode = c.peerMode;
        link.remoteAppOn = c.remoteOn;
        link.deviceOn = c.deviceOn;
        link.networkMode = c.network;
        service.State().m_remoteOperation = c.operation;
        const std::string status = Serve(Request("NP_Cmd_Check_Connection_Status"));
        EXPECT_EQ(Value(status, "NP_Connection_Device_On"), c.deviceOn ? "Y" : "N");
        EXPECT_EQ(Value(status, "NP_Connection_Application_On"), c.remoteOn ? "Y" : "N");
        EXPECT_EQ(Value(status, "NP_Remote_OS_Type"), c.remoteOn ? c.osType : "");
        const std::string online = Serve(Request("NP_Cmd_Check_Remote_Online"));
        EXPECT_EQ(Value(online, "NP_Cmd_Remote_Is_Online"), c.remoteOn ? "Y" : "");
        EXPECT_EQ(Value(Serve(Request("NP_Cmd_Check_Net_Mode")), "NP_Remote_Is_Network_Mode"),
                  c.network ? "Y" : "");
        EXPECT_EQ(Value(Serve(Request("NP_Cmd_Check_Remote_Doing_File_Opeartion")),
                        "NP_Remote_Is_Doing_File_Operation"),
                  c.operation ? "Y" : "");
        EXPECT_EQ(Value(Serve(Request("NP_Cmd_Get_Remote_OS_Type")), "NP_Remote_OS_Type"),
                  c.osType);
    }
}

TEST_F(ServerNodeTest, ControlCommandsChangeWhatTheyName) {
    Serve(Request("NP_Cmd_Block_Pontix_Traffic"));
    EXPECT_TRUE(link.trafficBlocked);
    Serve(Request("NP_Cmd_Resume_Pontix_Traffic"));
    EXPECT_FALSE(link.trafficBlocked);
    // A cancel with nothing running is refused and leaves no flag for the next copy.
    Serve(Request("NP_Cmd_User_Cancel_Operation"));
    EXPECT_FALSE(link.hostsAbort);
    service.State().m_copyBusy = true;
    Serve(Request("NP_Cmd_User_Cancel_Operation"));
    EXPECT_TRUE(link.hostsAbort);
    service.State().m_copyBusy = false;
    Serve(Request("NP_Cmd_Show"));
    EXPECT_EQ(link.shownWindow.load(), 1);
    Serve(Request("NP_Cmd_Hide"));
    EXPECT_EQ(link.shownWindow.load(), 0);
    Serve(Request("NP_Cmd_Exit_Pontix"));
    EXPECT_TRUE(link.closePosted);

    Serve(Request("NP_Cmd_Register_Customer_Name_Pipe",
                  "<NP_Customer_Name_Pipe_Value>\\\\.\\pipe\\One</NP_Customer_Name_Pipe_Value>"
                  "<NP_Customer_Window_Handle_Value>1234</NP_Customer_Window_Handle_Value>"));
    Serve(Request("NP_Cmd_Register_Customer_Name_Pipe",
                  "<NP_Customer_Name_Pipe_Value>\\\\.\\PIPE\\one</NP_Customer_Name_Pipe_Value>"));
    Serve(Request("NP_Cmd_Register_Customer_Name_Pipe",
                  "<NP_Customer_Name_Pipe_Value>\\\\.\\pipe\\Two</NP_Customer_Name_Pipe_Value>"));
    EXPECT_EQ(service.State().RegisteredPipes(),
              (std::vector<std::string>{"\\\\.\\pipe\\One", "\\\\.\\pipe\\Two"}));

    Serve(Request("NP_Cmd_Rescan_Dll_Module"));
    EXPECT_EQ(modules.rescans, 1);
    modules.commandRunning = true;
    EXPECT_EQ(Value(Serve(Request("NP_Cmd_Invoke_Dll_Module")), "T1"), "NP_Exe_Result_Fail");
}

TEST_F(ServerNodeTest, BlockFlagLetsOnlyExitAndTheTwoPassThroughRequestsIn) {
    const std::string blocked = "<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>";
    EXPECT_EQ(Value(Serve(Request("NP_Cmd_Block_Client_Request",
                                  "<NP_Process_Is_Ended>N</NP_Process_Is_Ended>")),
                    "T1"),
              "NP_Exe_Result_Success");
    EXPECT_TRUE(service.State().m_clientRequestBlocked);
    EXPECT_EQ(link.queueClears, 1);

    EXPECT_EQ(Serve(Request("NP_Cmd_Get_Driver_List")), blocked);
    EXPECT_EQ(Serve(Request("NP_Cmd_Check_For_Heartbeat",
                            "<NP_Tag_Send_Through_Registry>Y</NP_Tag_Send_Through_Registry>")),
              blocked);
    // A blocked request leaves nothing in the registry.
    EXPECT_FALSE(registry.ReadText(RegistryHive::CurrentUser, "Software\\Pontix",
                                   "NP_Cmd_Check_For_Heartbeat"));
    EXPECT_EQ(Serve(Request("NP_Cmd_Issue_Request_To_Remote",
                            "<NP_Local_Request_Info_2>other</NP_Local_Request_Info_2>")),
              blocked);
    link.ClearIssued();
    EXPECT_EQ(Value(Serve(Request("NP_Cmd_Issue_Request_To_Remote",
                                  "<NP_Local_Request_Info_2><ZEVMSG><NP_Cmd>NP_Cmd_Sync_Notice"
                                  "</NP_Cmd></ZEVMSG></NP_Local_Request_Info_2>")),
                    "T1"),
              "NP_Exe_Result_Success");
    EXPECT_EQ(link.Issued().size(), 1u);
    EXPECT_EQ(Value(Serve(Request("NP_Cmd_Issue_Request_To_Remote",
                                  "<NP_Local_Request_Info_2>NP_Cmd_Invoke_Lumiran"
                                  "</NP_Local_Request_Info_2>")),
                    "T1"),
              "NP_Exe_Result_Success");
    EXPECT_EQ(Serve(Request("NP_Cmd_Exit_Pontix")), "");
    EXPECT_TRUE(link.closePosted);

    // Only "Y" (any case) lifts the block; everything is served again.
    EXPECT_EQ(Serve(Request("NP_Cmd_Block_Client_Request",
                            "<NP_Process_Is_Ended>y</NP_Process_Is_Ended>")),
              blocked); // itself blocked while the block stands
    service.State().m_clientRequestBlocked = false;
    Serve(Request("NP_Cmd_Block_Client_Request", "<NP_Process_Is_Ended>N</NP_Process_Is_Ended>"));
    ASSERT_TRUE(service.State().m_clientRequestBlocked);
    service.State().m_clientRequestBlocked = false;
    Serve(Request("NP_Cmd_Block_Client_Request", "<NP_Process_Is_Ended>y</NP_Process_Is_Ended>"));
    EXPECT_FALSE(service.State().m_clientRequestBlocked);
    EXPECT_EQ(Value(Serve(Request("NP_Cmd_Get_Driver_List")), "T1"), "NP_Exe_Result_Success");
}

TEST_F(ServerNodeTest, RegistryReplyHoldsTheReplyEvenWhenItDoesNotFitTheBuffer) {
    const std::string flag = "<NP_Tag_Send_Through_Registry>Y</NP_Tag_Send_Through_Registry>";
    const std::string heartbeat = "<ZEVMSG><NP_Server_Is_Live>Y</NP_Server_Is_Live></ZEVMSG>";
    EXPECT_EQ(Serve(Request("NP_Cmd_Check_For_Heartbeat", flag)), heartbeat);
    EXPECT_EQ(registry.ReadText(RegistryHive::CurrentUser, "Software\\Pontix",
                                "NP_Cmd_Check_For_Heartbeat"),
              heartbeat);

    // Too long for a buffer of its own length: the client reads zeros, the registry has it.
    EXPECT_EQ(
        Serve(Request("NP_Cmd_Check_For_Heartbeat", flag), static_cast<uint32_t>(heartbeat.size())),
        "");
    EXPECT_EQ(registry.ReadText(RegistryHive::CurrentUser, "Software\\Pontix",
                                "NP_Cmd_Check_For_Heartbeat"),
              heartbeat);
    // A command with no reply leaves an empty value; "N" asks for no registry reply.
    Serve(Request("NP_Cmd_Exit_Pontix", flag));
    EXPECT_EQ(
        registry.ReadText(RegistryHive::CurrentUser, "Software\\Pontix", "NP_Cmd_Exit_Pontix"), "");
    Serve(Request("NP_Cmd_Get_Remote_OS_Type",
                  "<NP_Tag_Send_Through_Registry>N</NP_Tag_Send_Through_Registry>"));
    EXPECT_FALSE(registry.ReadText(RegistryHive::CurrentUser, "Software\\Pontix",
                                   "NP_Cmd_Get_Remote_OS_Type"));
}

TEST_F(ServerNodeTest, ThroughThePipeARequestWithoutTheServiceMarkerGetsAnAllZeroReply) {
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(service.Listener().WaitListening(kWait));
    const std::string heartbeat = Request("NP_Cmd_Check_For_Heartbeat");
    PipeReply reply;
    ASSERT_TRUE(
        PipeTransact(pipeName, MarkedMessage(kServiceMarkerKind, heartbeat), &reply, kBuffer));
    EXPECT_EQ(reply.Text(), "<ZEVMSG><NP_Server_Is_Live>Y</NP_Server_Is_Live></ZEVMSG>");
    EXPECT_EQ(reply.size, kBuffer);

    for (const std::string& message :
         {MarkedMessage(kPlainMarkerKind, heartbeat), heartbeat, std::string("\x01\x02")}) {
        PipeReply zeros;
        ASSERT_TRUE(PipeTransact(pipeName, message, &zeros, kBuffer));
        EXPECT_TRUE(zeros.IsAllZero());
        EXPECT_EQ(zeros.size, kBuffer);
    }
    // The node itself ignores a message without the marker, too.
    PipeReplyBuffer direct(kBuffer);
    service.Node().ServiceProvider(heartbeat, direct);
    EXPECT_EQ(direct.Text(), "");
    service.Stop();
}

TEST_F(ServerNodeTest, DriveListGivesTypeCodesAndRebuildsTheDriveListPaths) {
    link.SetSpecialFolder(0x0FF00000, u"C:\\Users\\me\\Desktop");
    const std::string reply = Serve(Request("NP_Cmd_Get_Driver_List"));
    CXMLMsg message;
    message.Load(reply);
    EXPECT_EQ(message.GetValue("T1"), "NP_Exe_Result_Success");
    CXMLMsg lines;
    ASSERT_TRUE(message.GetSubMsg("T8", lines));
    std::vector<std::string> seen;
    for (lines.ResetLines(); !lines.IsLinesEnd(); lines.NextLine())
        seen.push_back(lines.GetValue("TA") + "=" + lines.GetValue("TD") + lines.GetValue("TF"));
    EXPECT_EQ(seen, (std::vector<std::string>{"A:=2", "C:=3", "E:=6", "N:=4", "R:=5", "M:=3"}));
    // The hex digits compare without regard to case.
    std::string lowerHex = Hex("C:\\Users\\me\\Desktop");
    for (char& c : lowerHex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(service.State().CheckIfUserTouchDriveListItem(lowerHex));
    EXPECT_FALSE(service.State().CheckIfUserTouchDriveListItem(Hex("C:")));

    // Peers of other platforms carry the drive's own name, which then counts as a drive path.
    link.peerMode = 32;
    remote.SetDrives({{"/", u"/", 3}});
    const std::string other = Serve(Request("NP_Cmd_Get_Driver_List"));
    EXPECT_NE(other.find("<TF>" + Hex("/") + "</TF>"), std::string::npos) << other;
    EXPECT_TRUE(service.State().CheckIfUserTouchDriveListItem(Hex("/")));
}

TEST_F(ServerNodeTest, ListingsGiveRecordsOrFailAndNameTheFreeSpace) {
    link.SetFreeSpace(123456789012ull);
    const std::string files =
        Serve(Request("NP_Cmd_Get_File_List", "<TG>C:\\Docs</TG><TF>" + Hex("C:\\Docs") + "</TF>"));
    CXMLMsg message;
    message.Load(files);
    EXPECT_EQ(message.GetValue("T1"), "NP_Exe_Result_Success");
    EXPECT_EQ(message.GetValue("NP_LBFFS"), "123456789012");
    CXMLMsg lines;
    ASSERT_TRUE(message.GetSubMsg("T8", lines));
    ASSERT_EQ(lines.ResetLines(), 2);
    EXPECT_EQ(lines.GetValue("TA"), "Sub");
    EXPECT_EQ(lines.GetValue("TH"), "1");
    EXPECT_EQ(lines.GetValue("TN"), "16");
    lines.NextLine();
    EXPECT_EQ(lines.GetValue("TA"), "a.txt");
    EXPECT_EQ(lines.GetValue("TF"), Hex("a.txt"));
    EXPECT_EQ(lines.GetValue("TY"), "10");
    EXPECT_EQ(lines.GetValue("TZ2"), "10 B");
    EXPECT_EQ(lines.GetValue("TO"), "1000");
    EXPECT_EQ(lines.GetValue("TR"), "2000");
    EXPECT_EQ(lines.GetValue("TU"), "3000");
    EXPECT_EQ(lines.GetValue("TX"), "2026-12-15 04:00");
    EXPECT_EQ(lines.GetValue("TH"), "0");
    EXPECT_EQ(lines.GetValue("TI"), "0");

    // Folders only; the ANSI path made from the wide one; unknown free space left out.
    link.SetFreeSpace(~0ull);
    const std::string folders =
        Serve(Request("NP_Cmd_Get_Folder_List", "<TG></TG><TF>" + Hex("C:\\Docs") + "</TF>"));
    message.Load(folders);
    EXPECT_EQ(message.GetValue("NP_LBFFS"), "");
    ASSERT_TRUE(message.GetSubMsg("T8", lines));
    ASSERT_EQ(lines.ResetLines(), 1);
    EXPECT_EQ(lines.GetValue("TA"), "Sub");

    EXPECT_EQ(Serve(Request("NP_Cmd_Get_File_List", "<TG>C:\\Missing</TG>")),
              "<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>");
    const std::string empty = Serve(Request("NP_Cmd_Get_File_List", "<TG>C:\\Empty</TG>"));
    message.Load(empty);
    EXPECT_EQ(message.GetValue("T1"), "NP_Exe_Result_Success");
    EXPECT_NE(empty.find("<T8></T8>"), std::string::npos) << empty;

    // Off line the other PC lists nothing: a failure that says so, not an empty success.
    link.remoteAppOn = false;
    for (const std::string& request :
         {Request("NP_Cmd_Get_File_List", "<TG>C:\\Empty</TG>"), Request("NP_Cmd_Get_Driver_List")})
        EXPECT_EQ(Serve(request), "<ZEVMSG><T1>NP_Exe_Result_Fail</T1><T2>the other PC is not on "
                                  "line</T2></ZEVMSG>")
            << request;

    // During a logout the drives go before the off-line status arrives: no drives at all is
    // the same failure.
    link.remoteAppOn = true;
    remote.SetDrives({});
    EXPECT_EQ(Serve(Request("NP_Cmd_Get_Driver_List")),
              "<ZEVMSG><T1>NP_Exe_Result_Fail</T1><T2>the other PC is not on line</T2></ZEVMSG>");
}

TEST_F(ServerNodeTest, FileTreeListIsOneFlatListOfEveryFileWithFullPaths) {
    const std::string reply = Serve(Request("NP_Cmd_Get_File_Tree_List", "<TG>C:\\Docs</TG>"));
    CXMLMsg message;
    message.Load(reply);
    EXPECT_EQ(message.GetValue("T1"), "NP_Exe_Result_Success");
    CXMLMsg lines;
    ASSERT_TRUE(message.GetSubMsg("T8", lines));
    std::vector<std::string> paths;
    for (lines.ResetLines(); !lines.IsLinesEnd(); lines.NextLine()) {
        paths.push_back(lines.GetValue("TA"));
        EXPECT_EQ(lines.GetValue("TF"), Hex(paths.back()));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Docs\\a.txt", "C:\\Docs\\Sub\\b.txt",
                                               "C:\\Docs\\Sub\\c.txt"}));
    EXPECT_EQ(Value(Serve(Request("NP_Cmd_Get_File_Tree_List", "<TG>C:\\Nope</TG>")), "T1"),
              "NP_Exe_Result_Fail");
}

TEST_F(ServerNodeTest, ListingADriveRootTellsTheOtherPcToRefreshItsDriveLists) {
    const std::string notice = "<ExtraXmlCommand>HookAppService</ExtraXmlCommand><ExtraXmlParam>"
                               "<ZEVMSG><NP_Cmd>NP_Cmd_Get_Drive_Update_Info</NP_Cmd></ZEVMSG>"
                               "</ExtraXmlParam>";
    struct Case {
        std::string command;
        std::string path;
        bool notice;
    };
    for (const Case& c : std::vector<Case>{{"NP_Cmd_Get_File_List", "C:", true},
                                           {"NP_Cmd_Get_File_List", "C:\\", false},
                                           {"NP_Cmd_Get_File_List", "C:\\Docs", false},
                                           {"NP_Cmd_Get_Folder_List", "C:", true},
                                           {"NP_Cmd_Get_File_Tree_List", "C:\\", true},
                                           {"NP_Cmd_Get_File_Tree_List", "C:\\Docs", false}}) {
        link.ClearIssued();
        Serve(Request(c.command, "<TG>" + c.path + "</TG>"));
        const auto issued = link.Issued();
        if (c.notice) {
            ASSERT_EQ(issued.size(), 1u) << c.command << " " << c.path;
            EXPECT_EQ(issued[0].first, notice);
            EXPECT_TRUE(issued[0].second);
        } else {
            EXPECT_TRUE(issued.empty()) << c.command << " " << c.path;
        }
    }
}

TEST_F(ServerNodeTest, FileOperationsReportResultAndError) {
    struct Case {
        std::string request;
        std::string t1;
        std::string t2;
    };
    const std::vector<Case> cases = {
        {Request("NP_Cmd_Create_Folder", "<TG>C:\\New</TG>"), "NP_Exe_Result_Success", ""},
        {Request("NP_Cmd_Create_Folder", "<TF>" + Hex("C:\\New") + "</TF>"), "NP_Exe_Result_Fail",
         test::FakeRemoteHost::kExistsText},
        {Request("NP_Cmd_Rename",
                 "<TJ>" + Hex("C:\\top.txt") + "</TJ><TK>" + Hex("C:\\New") + "</TK>"),
         "NP_Exe_Result_Fail", test::FakeRemoteHost::kExistsText},
        {Request("NP_Cmd_Rename",
                 "<TJ>" + Hex("C:\\top.txt") + "</TJ><TK>" + Hex("C:\\t2.txt") + "</TK>"),
         "NP_Exe_Result_Success", ""},
        {Request("NP_Cmd_Delete_File", "<TG>C:\\t2.txt</TG>"), "NP_Exe_Result_Success", ""},
        {Request("NP_Cmd_Delete_File", "<TG>C:\\t2.txt</TG>"), "NP_Exe_Result_Fail",
         test::FakeRemoteHost::kMissingText},
        {Request("NP_Cmd_Delete_Folder", "<TG></TG><TF>" + Hex("C:\\Docs") + "</TF>"),
         "NP_Exe_Result_Success", ""},
        {Request("NP_Cmd_Delete_Folder", "<TG>C:\\Docs</TG>"), "NP_Exe_Result_Fail",
         test::FakeRemoteHost::kMissingText},
    };
    for (const auto& c : cases) {
        const std::string reply = Serve(c.request);
        EXPECT_EQ(Value(reply, "T1"), c.t1) << c.request;
        EXPECT_EQ(Value(reply, "T2"), c.t2) << c.request;
    }
    EXPECT_TRUE(remote.Exists("C:\\New"));
    EXPECT_FALSE(remote.Exists("C:\\top.txt"));
    EXPECT_FALSE(remote.Exists("C:\\Docs\\Sub\\b.txt"));
}

TEST_F(ServerNodeTest, RequestsForTheOtherPcTravelWrappedOverTheUChannel) {
    struct Case {
        std::string request;
        std::string payload;
    };
    const std::string whole = Request("NP_Cmd_Query_Remote_Logon_User_Info", "<A>1</A>");
    const std::vector<Case> cases = {
        {Request("NP_Cmd_Issue_Request_To_Remote",
                 "<NP_Local_Request_Info_2><ZEVMSG><Q>&lt;</Q></ZEVMSG></NP_Local_Request_Info_2>"),
         "<ZEVMSG><Q>&lt;</Q></ZEVMSG>"},
        {Request("NP_Cmd_Issue_Request_To_Remote",
                 "<NP_Local_Request_Info>&lt;ZEVMSG&gt;&lt;Q&gt;2&lt;/Q&gt;&lt;/ZEVMSG&gt;"
                 "</NP_Local_Request_Info>"),
         "<ZEVMSG><Q>2</Q></ZEVMSG>"},
        {Request(
             "NP_Cmd_Issue_Request_To_Remote_Long",
             "<NP_Local_Request_Info_2><ZEVMSG><Big>x</Big></ZEVMSG></NP_Local_Request_Info_2>"),
         "<ZEVMSG><Big>x</Big></ZEVMSG>"},
        {whole, whole},
    };
    for (const auto& c : cases) {
        link.ClearIssued();
        Serve(c.request);
        const auto issued = link.Issued();
        ASSERT_EQ(issued.size(), 1u) << c.request;
        EXPECT_EQ(issued[0].first, "<ExtraXmlCommand>HookAppService</ExtraXmlCommand>"
                                   "<ExtraXmlParam>" +
                                       c.payload + "</ExtraXmlParam>");
        EXPECT_TRUE(issued[0].second);
    }
}

TEST_F(ServerNodeTest, SpecialPathsReplyWithTheKnownFoldersAfterABoundedWait) {
    // Nothing known yet: the reply comes with whatever is there.
    EXPECT_EQ(Serve(Request("NP_Cmd_Get_Remote_Special_Path")), "<ZEVMSG></ZEVMSG>");
    link.SetSpecialFolder(0x0FF00000, u"C:\\Desk");
    link.SetSpecialFolder(0x0FF00002, u"info");
    link.SetSpecialFolder(0x0FF00003, u"");
    link.SetSpecialFolder(0x0FF00006, u"C:\\Down");
    EXPECT_EQ(Serve(Request("NP_Cmd_Get_Remote_Special_Path")),
              "<ZEVMSG><TK1>" + Hex("C:\\Desk") + "</TK1><TK3>" + Hex("info") + "</TK3><TK8>" +
                  Hex("C:\\Down") + "</TK8></ZEVMSG>");
}

TEST_F(ServerNodeTest, InvokeAppStartsTheProgramWithSeparateWordsAndNoShell) {
    const std::string reply =
        Serve(Request("NP_Cmd_Invoke_App_On_This_PC",
                      "<NP_Invoke_App_Path>/bin/prog</NP_Invoke_App_Path>"
                      "<NP_Invoke_App_Params>-a \"two words\" ;rm -rf x</NP_Invoke_App_Params>"
                      "<NP_Invoke_App_Working_Path>/tmp</NP_Invoke_App_Working_Path>"));
    EXPECT_EQ(reply, "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>");
    const auto started = link.StartedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].path, "/bin/prog");
    EXPECT_EQ(started[0].arguments,
              (std::vector<std::string>{"-a", "two words", ";rm", "-rf", "x"}));
    EXPECT_EQ(started[0].workingFolder, "/tmp");

    link.programStarts = false;
    EXPECT_EQ(Serve(Request("NP_Cmd_Invoke_App_On_This_PC",
                            "<NP_Invoke_App_Path>/bin/none</NP_Invoke_App_Path>")),
              "");
}

TEST_F(ServerNodeTest, TransferSpeedInfoListsTheSummariesNewestFirst) {
    EXPECT_EQ(Serve(Request("NP_Cmd_Get_Transfer_Speed_Info")),
              "<ZEVMSG><NP_Transfer_Speed_Info_MRS></NP_Transfer_Speed_Info_MRS></ZEVMSG>");
    service.State().AddTransferSummary("first");
    service.State().AddTransferSummary("second");
    EXPECT_EQ(Serve(Request("NP_Cmd_Get_Transfer_Speed_Info")),
              "<ZEVMSG><NP_Transfer_Speed_Info_MRS><Line><NP_Transfer_Speed_Info>second"
              "</NP_Transfer_Speed_Info></Line><Line><NP_Transfer_Speed_Info>first"
              "</NP_Transfer_Speed_Info></Line></NP_Transfer_Speed_Info_MRS></ZEVMSG>");
}

} // namespace
} // namespace pontix
