#include "client_pipe.h"
#include "pipe/client_notifier.h"
#include "pipe/server_node_notify.h"
#include "pipe/service_state.h"
#include "pipe/u_channel.h"
#include "platform/text_encoding.h"
#include "platform/tick_count.h"
#include "service_fakes.h"
#include "xml/tag_text.h"
#include "xml/xml_message.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace pontix {
namespace {

constexpr const char* kSuccessReply = "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";

class FakeRequestHost : public RemoteRequestHost {
public:
    std::string ComposeSystemInfoText() override { return "<ZEVMSG><Info>a&b</Info></ZEVMSG>"; }
    bool MoveToTrash(const std::vector<std::u16string>& paths) override {
        std::lock_guard lock(m_lock);
        m_trashed.insert(m_trashed.end(), paths.begin(), paths.end());
        return false; // a failed move still ends the other PC's wait
    }
    std::pair<std::string, std::string> LogonUser() override { return {"PC-B", "anna"}; }
    bool CheckCredentials(const std::string& domain, const std::string& user,
                          const std::string& password) override {
        return domain == "PC-B" && user == "anna" && password == "right";
    }
    bool UserIsAdministrator() override { return m_administrator; }
    std::string ProgramFolder() override { return "/opt/pontix"; }
    bool AcceptRemoteRun() override { return m_acceptRun; }

    std::vector<std::u16string> Trashed() {
        std::lock_guard lock(m_lock);
        return m_trashed;
    }
    bool m_administrator = false;
    bool m_acceptRun = false;

private:
    std::mutex m_lock;
    std::vector<std::u16string> m_trashed;
};

// The text inside the HookAppService wrapper of an issued U-Channel request.
std::string Payload(const std::pair<std::string, bool>& issued) {
    return GetTagText(issued.first, "ExtraXmlParam");
}

std::string Value(const std::string& xml, const std::string& path) {
    CXMLMsg message;
    message.Load(xml);
    return message.GetValue(path);
}

class ForwardingTest : public ::testing::Test {
protected:
    void SetUp() override { notifier.SetBusyWaitMs(1000); }

    std::vector<std::pair<std::string, bool>> IssuedAfterWorkers() {
        node.JoinWorkers();
        return link.Issued();
    }

    std::vector<std::uint32_t> Waits() {
        std::lock_guard lock(m_waitLock);
        return m_waits;
    }

    Trace trace;
    ServiceState state;
    test::FakeServiceLink link;
    test::LockedRegistry registry;
    FakeRequestHost host;
    UChannel channel{trace, state, link};
    ClientNotifier notifier{trace, state, link, registry, 1 << 16};
    std::mutex m_waitLock;
    std::vector<std::uint32_t> m_waits;
    // The delays between password checks are recorded, not waited.
    CredentialGate logonChecks{trace, [this](std::uint32_t ms) {
                                   std::lock_guard lock(m_waitLock);
                                   m_waits.push_back(ms);
                               }};
    CServerNodeNotify node{trace, state, link, channel, notifier, registry, host, logonChecks};
};

TEST_F(ForwardingTest, OperationReportsSetAndClearTheFlagWhereverTheNameAppears) {
    node.DoRemoteRequest("<ZEVMSG><Payload>NP_Cmd_Remote_Is_In_Opeartion</Payload>"
                         "<NP_Cmd>NP_Cmd_Get_Privilege_Info</NP_Cmd></ZEVMSG>");
    EXPECT_TRUE(state.m_remoteOperation.load());
    EXPECT_TRUE(IssuedAfterWorkers().empty()) << "the first name found decides";
    node.DoRemoteRequest("<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Finish_Opeartion</NP_Cmd></ZEVMSG>");
    EXPECT_FALSE(state.m_remoteOperation.load());
}

TEST_F(ForwardingTest, QuestionsAreAnsweredOverTheUChannelWithTheAskersPipeAndSession) {
    const struct {
        const char* request;
        std::vector<std::pair<const char*, const char*>> answer;
    } cases[] = {
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Query_Remote_Logon_User_Info</NP_Cmd>"
         "<NP_Up_Notice_NamePipe_Name>\\\\.\\pipe\\asker</NP_Up_Notice_NamePipe_Name>"
         "<NP_Async_Question_Answer_Session_ID>7</NP_Async_Question_Answer_Session_ID></ZEVMSG>",
         {{"NP_Cmd", "NP_Cmd_Return_Remote_Logon_User_Info"},
          {"NP_Misc_Logon_User_Domain_Name", "PC-B"},
          {"NP_Misc_Logon_User_ID", "anna"},
          {"NP_Up_Notice_NamePipe_Name", "\\\\.\\pipe\\asker"},
          {"NP_Async_Question_Answer_Session_ID", "7"}}},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Validate_User_Logon_Info</NP_Cmd>"
         "<NP_Misc_Logon_User_Domain_Name>PC-B</NP_Misc_Logon_User_Domain_Name>"
         "<NP_Misc_Logon_User_ID>anna</NP_Misc_Logon_User_ID>"
         "<NP_Misc_Logon_User_Password>right</NP_Misc_Logon_User_Password>"
         "<NP_Async_Question_Answer_Session_ID>8</NP_Async_Question_Answer_Session_ID></ZEVMSG>",
         {{"NP_Cmd", "NP_Cmd_Return_User_Logon_Result"},
          {"T1", "NP_Exe_Result_Pass_User_Logon"},
          {"NP_Async_Question_Answer_Session_ID", "8"}}},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Validate_User_Logon_Info</NP_Cmd>"
         "<NP_Misc_Logon_User_Domain_Name>PC-B</NP_Misc_Logon_User_Domain_Name>"
         "<NP_Misc_Logon_User_ID>anna</NP_Misc_Logon_User_ID>"
         "<NP_Misc_Logon_User_Password>wrong</NP_Misc_Logon_User_Password></ZEVMSG>",
         {{"T1", "NP_Exe_Result_Reject_User_Logon"}}},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Get_Privilege_Info</NP_Cmd></ZEVMSG>",
         {{"NP_Cmd", "NP_Cmd_Return_Privilege_Info"},
          {"NP_Remote_Is_Vista_Or_Later", "Y"},
          {"NP_Remote_User_Is_Administrator", ""},
          {"NP_Remote_Is_Windows_2K", ""}}},
    };
    for (const auto& c : cases) {
        link.ClearIssued();
        node.DoRemoteRequest(c.request);
        const auto issued = IssuedAfterWorkers();
        ASSERT_EQ(issued.size(), 1u) << c.request;
        EXPECT_TRUE(issued[0].second) << "answers leave at once";
        for (const auto& [tag, value] : c.answer)
            EXPECT_EQ(Value(Payload(issued[0]), tag), value) << c.request << " " << tag;
    }
    // The asker's pipe was registered on the way.
    EXPECT_EQ(state.RegisteredPipes(), std::vector<std::string>{"\\\\.\\pipe\\asker"});
    // The reply-pipe element is always there for the privilege answer, even empty.
    link.ClearIssued();
    node.DoRemoteRequest("<ZEVMSG><NP_Cmd>NP_Cmd_Get_Privilege_Info</NP_Cmd></ZEVMSG>");
    EXPECT_NE(Payload(IssuedAfterWorkers().at(0)).find("<NP_Up_Notice_NamePipe_Name>"),
              std::string::npos);
}

TEST_F(ForwardingTest, TrashMoveEndsWithTheFinishNoticeEvenWhenItFails) {
    const std::string path = platform::HexFromUtf16(u"C:\\old\\f\u00e9.txt");
    node.DoRemoteRequest("<ZEVMSG><NP_Cmd>NP_Cmd_Move_File_To_Trash</NP_Cmd><T8><Line><TF>" + path +
                         "</TF></Line><Line><TF>zz</TF></Line></T8></ZEVMSG>");
    const auto issued = IssuedAfterWorkers();
    EXPECT_EQ(host.Trashed(), std::vector<std::u16string>{u"C:\\old\\f\u00e9.txt"});
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(Value(Payload(issued[0]), "NP_Cmd"), "NP_Cmd_Finish_Move_File_To_Trash");

    // On the asking side the finish notice ends the wait.
    state.m_trashWait.store(true);
    node.DoRemoteRequest(Payload(issued[0]));
    EXPECT_FALSE(state.m_trashWait.load());
}

TEST_F(ForwardingTest, DriveInformationTravelsEscapedInsideThePostedUpdate) {
    node.DoRemoteRequest("<ZEVMSG><NP_Cmd>NP_Cmd_Get_Drive_Update_Info</NP_Cmd></ZEVMSG>");
    const auto issued = IssuedAfterWorkers();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(Value(Payload(issued[0]), "NP_Cmd"), "NP_Cmd_Post_Drive_Update_Info");
    EXPECT_EQ(Value(Payload(issued[0]), "NP_Remote_Request_Info"),
              "<ZEVMSG><Info>a&b</Info></ZEVMSG>");
}

TEST_F(ForwardingTest, OtherRequestsGoToTheListeningClientInTheForwardedForm) {
    test::ClientPipe listener(trace, [](const std::string&) { return kSuccessReply; });
    const std::string request = "<ZEVMSG><NP_Cmd>NP_Cmd_Return_Privilege_Info</NP_Cmd>"
                                "<NP_Up_Notice_NamePipe_Name>" +
                                listener.Name() + "</NP_Up_Notice_NamePipe_Name></ZEVMSG>";
    node.DoRemoteRequest(request);
    node.JoinWorkers();
    ASSERT_EQ(listener.Notices().size(), 1u);
    EXPECT_EQ(listener.Notices()[0],
              "<ZEVMSG><NP_Cmd>NP_Cmd_Handle_Remote_Request</NP_Cmd>><NP_Remote_Request_Info_2>" +
                  request + "</NP_Remote_Request_Info_2></ZEVMSG>");
    EXPECT_TRUE(IssuedAfterWorkers().empty());
}

TEST_F(ForwardingTest, AClientSlowToAnswerHoldsUpNeitherTheLinkNorOtherPipesNorItsOwnOrder) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    test::ClientPipe slow(
        trace,
        [released](const std::string&) {
            released.wait_for(std::chrono::seconds(20));
            return kSuccessReply;
        },
        "slow");
    test::ClientPipe other(
        trace, [](const std::string&) { return kSuccessReply; }, "other");
    const auto to = [](const test::ClientPipe& client, const std::string& command) {
        return "<ZEVMSG><NP_Cmd>" + command + "</NP_Cmd><NP_Up_Notice_NamePipe_Name>" +
               client.Name() + "</NP_Up_Notice_NamePipe_Name></ZEVMSG>";
    };
    // Each call returns while the slow client still holds the first request.
    node.DoRemoteRequest(to(slow, "First"));
    node.DoRemoteRequest(to(slow, "Second"));
    node.DoRemoteRequest(to(other, "Other"));
    // The first request reaches the slow client on a worker of its own, which a loaded
    // machine may start after the other client's: wait for both.
    for (int i = 0; i < 1000 && (other.Notices().empty() || slow.Notices().empty()); ++i)
        platform::SleepMs(10);
    const std::size_t heldSoFar = slow.Notices().size();
    release.set_value();
    node.JoinWorkers();
    EXPECT_EQ(other.Notices().size(), 1u);
    EXPECT_EQ(heldSoFar, 1u) << "the second request waits for the answer to the first";
    std::vector<std::string> commands;
    for (const std::string& notice : slow.Notices())
        commands.push_back(GetTagText(GetTagText(notice, "NP_Remote_Request_Info_2"), "NP_Cmd"));
    EXPECT_EQ(commands, (std::vector<std::string>{"First", "Second"}));
}

TEST_F(ForwardingTest, FinishedWorkersAreJoinedWhenTheNextOneStarts) {
    constexpr std::size_t kRequests = 40;
    for (std::size_t i = 1; i <= kRequests; ++i) {
        node.DoRemoteRequest("<ZEVMSG><NP_Cmd>NP_Cmd_Get_Drive_Update_Info</NP_Cmd></ZEVMSG>");
        for (int wait = 0; wait < 1000 && link.Issued().size() < i; ++wait)
            platform::SleepMs(5);
        ASSERT_EQ(link.Issued().size(), i);
    }
    // Only the last few can still be running or not yet joined.
    EXPECT_LT(node.WorkerCount(), kRequests / 4);
    node.JoinWorkers();
    EXPECT_EQ(node.WorkerCount(), 0u);
}

TEST_F(ForwardingTest, DriveUpdatesAreSkippedWhileACopyRuns) {
    test::ClientPipe listener(trace, [](const std::string&) { return kSuccessReply; });
    const std::string update = "<ZEVMSG><NP_Cmd>NP_Cmd_Post_Drive_Update_Info</NP_Cmd>"
                               "<NP_Up_Notice_NamePipe_Name>" +
                               listener.Name() + "</NP_Up_Notice_NamePipe_Name></ZEVMSG>";
    state.m_copyBusy.store(true);
    node.DoRemoteRequest(update);
    node.JoinWorkers();
    EXPECT_TRUE(listener.Notices().empty());
    state.m_copyBusy.store(false);
    node.DoRemoteRequest(update);
    node.JoinWorkers();
    for (int i = 0; i < 500 && listener.Notices().empty(); ++i)
        platform::SleepMs(10);
    EXPECT_EQ(listener.Notices().size(), 1u);
}

TEST_F(ForwardingTest, ProgramsStartOnlyWhenAcceptedAndWithoutAShellInTheProgramFolder) {
    const std::string request =
        "<ZEVMSG><NP_Cmd>NP_Cmd_Invoke_App_On_Other_PC</NP_Cmd>"
        "<NP_Invoke_App_Path>/usr/bin/viewer</NP_Invoke_App_Path>"
        "<NP_Invoke_App_Params>\"a b.txt\" ;rm</NP_Invoke_App_Params>"
        "<NP_Up_Notice_NamePipe_Name>\\\\.\\pipe\\asker</NP_Up_Notice_NamePipe_Name>"
        "<NP_Async_Question_Answer_Session_ID>9</NP_Async_Question_Answer_Session_ID></ZEVMSG>";
    // Not accepted: nothing starts and the asker hears it failed.
    node.DoRemoteRequest(request);
    EXPECT_TRUE(link.StartedPrograms().empty());
    auto issued = IssuedAfterWorkers();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(Value(Payload(issued[0]), "NP_Cmd"), "NP_Cmd_General_Return_Status");
    EXPECT_EQ(Value(Payload(issued[0]), "T1"), "NP_Exe_Result_Fail");
    EXPECT_EQ(Value(Payload(issued[0]), "NP_Up_Notice_NamePipe_Name"), "\\\\.\\pipe\\asker");
    EXPECT_EQ(Value(Payload(issued[0]), "NP_Async_Question_Answer_Session_ID"), "9");

    host.m_acceptRun = true;
    link.ClearIssued();
    node.DoRemoteRequest(request);
    const auto started = link.StartedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].path, "/usr/bin/viewer");
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"a b.txt", ";rm"}));
    EXPECT_EQ(started[0].workingFolder, "/opt/pontix");
    issued = IssuedAfterWorkers();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(Value(Payload(issued[0]), "T1"), "NP_Exe_Result_Success");
}

TEST_F(ForwardingTest, FailedPasswordChecksSlowTheNextOnesDownUntilOnePasses) {
    const auto validate = [](const char* password) {
        return std::string("<ZEVMSG><NP_Cmd>NP_Cmd_Validate_User_Logon_Info</NP_Cmd>"
                           "<NP_Misc_Logon_User_Domain_Name>PC-B</NP_Misc_Logon_User_Domain_Name>"
                           "<NP_Misc_Logon_User_ID>anna</NP_Misc_Logon_User_ID>"
                           "<NP_Misc_Logon_User_Password>") +
               password + "</NP_Misc_Logon_User_Password></ZEVMSG>";
    };
    const struct {
        const char* password;
        const char* result;
        std::vector<std::uint32_t> waitsSoFar;
    } cases[] = {
        {"wrong1", "NP_Exe_Result_Reject_User_Logon", {}},
        {"wrong2", "NP_Exe_Result_Reject_User_Logon", {1000}},
        {"wrong3", "NP_Exe_Result_Reject_User_Logon", {1000, 2000}},
        {"right", "NP_Exe_Result_Pass_User_Logon", {1000, 2000, 4000}},
        {"wrong4", "NP_Exe_Result_Reject_User_Logon", {1000, 2000, 4000}},
    };
    for (const auto& c : cases) {
        link.ClearIssued();
        node.DoRemoteRequest(validate(c.password));
        const auto issued = IssuedAfterWorkers();
        ASSERT_EQ(issued.size(), 1u) << c.password;
        EXPECT_EQ(Value(Payload(issued[0]), "T1"), c.result) << c.password;
        EXPECT_EQ(Waits(), c.waitsSoFar) << c.password;
    }
}

TEST_F(ForwardingTest, NetworkModeProgramStartsOnceAndBlocksClientRequests) {
    registry.CreateKey(RegistryHive::CurrentUser, "Software\\Pontix\\6611");
    registry.WriteText(RegistryHive::CurrentUser, "Software\\Pontix\\6611",
                       "HostDeploymentFunctionPath", "C:\\Suite");
    // Nobody listens on the suite's pipe, so nobody takes the request over.
    notifier.SetBusyWaitMs(100);
    const std::string request = "<ZEVMSG><NP_Cmd>NP_Cmd_Invoke_Lumiran</NP_Cmd>"
                                "<LUMIRAN_EXE_NAME>Share.exe</LUMIRAN_EXE_NAME></ZEVMSG>";
    node.DoRemoteRequest(request);
    auto issued = IssuedAfterWorkers();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(Value(Payload(issued[0]), "T1"), "NP_Exe_Result_Success");
    EXPECT_EQ(Value(Payload(issued[0]), "NP_Cmd"), "NP_Cmd_General_Return_Status");
    const auto started = link.StartedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].path, "C:\\Suite\\{3C1E7B20-5A9D-4F61-B8E2-7D04C9A51F36}\\Share.exe");
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{"-GS:RTEnv\"" + request + "\""});
    EXPECT_TRUE(state.m_clientRequestBlocked.load());
    EXPECT_EQ(link.queueClears.load(), 1);
    EXPECT_EQ(registry.ReadText(RegistryHive::CurrentUser, "Software\\Pontix\\6611", "RemoteShare"),
              "Share.exe");

    // While it runs, a second request starts nothing and fails without "NoPermission".
    link.ClearIssued();
    link.programRunning.store(true);
    node.DoRemoteRequest(request);
    issued = IssuedAfterWorkers();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(Value(Payload(issued[0]), "T1"), "NP_Exe_Result_Fail");
    EXPECT_EQ(Value(Payload(issued[0]), "NoPermission"), "");
    EXPECT_EQ(link.StartedPrograms().size(), 1u);
}

TEST_F(ForwardingTest, DeviceRemovalReachesTheRegisteredClientsOnTheirPipes) {
    test::ClientPipe client(trace);
    state.AddCustomerListenNamePipeName(client.Name());
    node.NotifyPXIsExitDueToDeviceIsRemoved();
    // Posted without waiting for a reply: give the listener its moment.
    for (int i = 0; i < 500 && client.Notices().empty(); ++i)
        platform::SleepMs(10);
    EXPECT_EQ(client.Notices(), std::vector<std::string>{CServerNodeNotify::kDeviceRemovedNotice});
}

} // namespace
} // namespace pontix
