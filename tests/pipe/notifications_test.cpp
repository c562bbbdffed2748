#include "client_pipe.h"
#include "pipe/client_notifier.h"
#include "pipe/pipe_user_interaction.h"
#include "pipe/service_state.h"
#include "platform/text_encoding.h"
#include "service_fakes.h"
#include "xml/xml_message.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pontix {
namespace {

std::string Value(const std::string& xml, const std::string& path) {
    CXMLMsg message;
    message.Load(xml);
    return message.GetValue(path);
}

std::string Command(const std::string& xml) {
    return Value(xml, "NP_Cmd");
}

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { notifier.SetBusyWaitMs(2000); }

    std::optional<std::string> Registry(const std::string& key, const std::string& name) {
        return registry.ReadText(RegistryHive::CurrentUser, key, name);
    }

    Trace trace;
    ServiceState state;
    test::FakeServiceLink link;
    test::LockedRegistry registry;
    ClientNotifier notifier{trace, state, link, registry, 1 << 16};
};

TEST_F(NotificationsTest, OnlineNoticeReachesEveryRegisteredPipeAndTheSuitePipe) {
    test::ClientPipe first(trace);
    test::ClientPipe second(trace);
    state.AddCustomerListenNamePipeName(first.Name());
    state.AddCustomerListenNamePipeName("\\\\.\\pipe\\px-gone");
    state.AddCustomerListenNamePipeName(second.Name());
    notifier.RemoteOnline();
    ASSERT_TRUE(notifier.WaitLinkNoticesSent(30000));
    const std::string online = "<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Is_Online</NP_Cmd>"
                               "<NP_Src_Notify_Source>NP_Val_Native_Engine</NP_Src_Notify_Source>"
                               "</ZEVMSG>";
    EXPECT_EQ(first.Notices(), std::vector<std::string>{online});
    EXPECT_EQ(second.Notices(), std::vector<std::string>{online});
    EXPECT_EQ(Registry("Software\\Pontix\\6611", "Online"), "Y");
    EXPECT_EQ(notifier.Settings().PipeName(), kSuiteNotifyPipe);
    // The program that went away is not asked again.
    EXPECT_EQ(state.RegisteredPipes(), (std::vector<std::string>{first.Name(), second.Name()}));
}

TEST_F(NotificationsTest, OfflineNoticeIsTriedTwiceUntilAPipeAnswersSuccess) {
    test::ClientPipe agreeing(trace, [](const std::string&) {
        return "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";
    });
    test::ClientPipe refusing(
        trace, [](const std::string&) { return "<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>"; });
    state.AddCustomerListenNamePipeName("\\\\.\\pipe\\px-gone");
    state.AddCustomerListenNamePipeName(refusing.Name());
    state.AddCustomerListenNamePipeName(agreeing.Name());
    state.m_remoteOperation = true;
    link.deviceOn = false;
    notifier.RemoteOffline();
    EXPECT_EQ(Registry("Software\\Pontix\\6611", "Online"), "N");
    EXPECT_FALSE(state.m_remoteOperation);
    ASSERT_TRUE(notifier.WaitLinkNoticesSent(30000));

    ASSERT_EQ(agreeing.Notices().size(), 1u);
    EXPECT_EQ(refusing.Notices().size(), 2u);
    const std::string notice = agreeing.Notices()[0];
    EXPECT_EQ(Command(notice), "NP_Cmd_Remote_Is_Offline");
    EXPECT_EQ(Value(notice, "NP_Src_Notify_Source"), "NP_Val_Native_Engine");
    EXPECT_EQ(Value(notice, "NP_Connection_Device_On"), "N");
    EXPECT_EQ(Registry("Software\\Pontix\\6611", "Online"), "N");
    EXPECT_FALSE(state.m_remoteOperation);
    EXPECT_TRUE(link.loginCleared);
    // A pipe that answers, even with a failure, stays registered; a missing one goes.
    EXPECT_EQ(state.RegisteredPipes(),
              (std::vector<std::string>{refusing.Name(), agreeing.Name()}));
}

TEST_F(NotificationsTest, AClientThatDoesNotAnswerHoldsUpNeitherTheCallerNorTheOrder) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const std::string success = "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";
    test::ClientPipe stuck(trace, [&](const std::string&) {
        released.wait();
        return success;
    });
    test::ClientPipe other(trace, [&](const std::string&) { return success; });
    state.AddCustomerListenNamePipeName(stuck.Name());
    state.AddCustomerListenNamePipeName(other.Name());
    // Both return while the first client still holds its notice.
    notifier.RemoteOnline();
    notifier.RemoteOffline();
    notifier.RemoteOnline();
    release.set_value();
    ASSERT_TRUE(notifier.WaitLinkNoticesSent(60000));
    const std::vector<std::string> expected = {
        "NP_Cmd_Remote_Is_Online", "NP_Cmd_Remote_Is_Offline", "NP_Cmd_Remote_Is_Online"};
    for (test::ClientPipe* client : {&stuck, &other}) {
        std::vector<std::string> commands;
        for (const std::string& notice : client->Notices())
            commands.push_back(Command(notice));
        EXPECT_EQ(commands, expected);
    }
}

TEST_F(NotificationsTest, ConfirmationAnswersComeFromTheClientsReply) {
    struct Case {
        std::string reply;
        std::optional<int> answer; // nothing: no answer of the four
    };
    const std::vector<Case> cases = {
        {"<ZEVMSG><NP_Copy_Confirmation_No>Y</NP_Copy_Confirmation_No></ZEVMSG>", kConfirmSkip},
        {"<ZEVMSG><NP_Copy_Confirmation_Yes>Y</NP_Copy_Confirmation_Yes>"
         "<NP_Copy_Confirmation_Cancel>Y</NP_Copy_Confirmation_Cancel></ZEVMSG>",
         kConfirmCancel},
        {"<ZEVMSG><NP_Copy_Confirmation_Yes>Y</NP_Copy_Confirmation_Yes></ZEVMSG>",
         kConfirmReplace},
        {"<ZEVMSG><NP_Copy_Confirmation_Replace_All>Y</NP_Copy_Confirmation_Replace_All>"
         "<NP_Copy_Confirmation_No>Y</NP_Copy_Confirmation_No></ZEVMSG>",
         kConfirmReplaceAll},
        {"<ZEVMSG><NP_Copy_Confirmation_No>y</NP_Copy_Confirmation_No></ZEVMSG>", std::nullopt},
        {"", std::nullopt},
    };
    test::ClientPipe client(trace);
    state.SetNoticePipe(client.Name());
    for (const auto& c : cases) {
        client.SetAnswer([&c](const std::string&) { return c.reply; });
        EXPECT_EQ(
            notifier.AskConfirmation("replace b.txt?", std::u16string(u"replace b.txt?"), true),
            c.answer)
            << c.reply;
    }
    const std::string question = client.Notices().at(0);
    EXPECT_EQ(Command(question), "NP_Cmd_Get_Confirmation_For_Copy");
    EXPECT_EQ(Value(question, "NP_Copy_Confirmation_Message"), "replace b.txt?");
    EXPECT_EQ(Value(question, "NP_Copy_Process_Progress_Info_Hex"),
              platform::HexFromUtf16(u"replace b.txt?"));
    EXPECT_EQ(Value(question, "NP_Copy_Confirmation_MutipleOpr"), "Y");

    // With the client gone nobody answers.
    state.SetNoticePipe("\\\\.\\pipe\\px-gone");
    EXPECT_EQ(notifier.AskConfirmation("x", std::nullopt, false), std::nullopt);
}

// The logon answer: the name and password in their hex UTF-16 forms (a password may hold any
// character), else Cancel: a refusal, a client that does not know the question, an answer
// that cannot be read, no name, or no client at all.
TEST_F(NotificationsTest, LogonAnswersComeFromTheClientsReplyAndAreElseCancel) {
    const std::string name = platform::HexFromUtf16(u"jörg");
    const std::string secret = platform::HexFromUtf16(u" <p&w> ");
    struct Case {
        std::string reply;
        bool given;
    };
    const std::vector<Case> cases = {
        {"<ZEVMSG><NP_Network_Logon_OK>Y</NP_Network_Logon_OK><NP_Network_Logon_User_Hex>" + name +
             "</NP_Network_Logon_User_Hex><NP_Network_Logon_Password_Hex>" + secret +
             "</NP_Network_Logon_Password_Hex></ZEVMSG>",
         true},
        {"<ZEVMSG><NP_Network_Logon_Cancel>Y</NP_Network_Logon_Cancel></ZEVMSG>", false},
        {"<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>", false},
        {"<ZEVMSG><NP_Network_Logon_OK>Y</NP_Network_Logon_OK><NP_Network_Logon_User_Hex>" + name +
             "</NP_Network_Logon_User_Hex><NP_Network_Logon_Password_Hex>zz"
             "</NP_Network_Logon_Password_Hex></ZEVMSG>",
         false},
        {"<ZEVMSG><NP_Network_Logon_OK>Y</NP_Network_Logon_OK><NP_Network_Logon_Password_Hex>" +
             secret + "</NP_Network_Logon_Password_Hex></ZEVMSG>",
         false},
        {"", false},
    };
    test::ClientPipe client(trace);
    state.SetNoticePipe(client.Name());
    for (const auto& c : cases) {
        client.SetAnswer([&c](const std::string&) { return c.reply; });
        std::string user = "last";
        std::string password = "old";
        EXPECT_EQ(notifier.AskNetworkLogon("\\\\srv\\secret", "Wrong password", user, password),
                  c.given)
            << c.reply;
        EXPECT_EQ(user, c.given ? "jörg" : "last") << c.reply;
        EXPECT_EQ(password, c.given ? " <p&w> " : "old") << c.reply;
    }
    const std::string question = client.Notices().at(0);
    EXPECT_EQ(Command(question), "NP_Cmd_Get_Network_Logon");
    EXPECT_EQ(Value(question, "NP_Network_Logon_Place"), "\\\\srv\\secret");
    EXPECT_EQ(Value(question, "NP_Network_Logon_Message"), "Wrong password");
    EXPECT_EQ(Value(question, "NP_Network_Logon_User_Hex"), platform::HexFromUtf16(u"last"));

    // With the client gone nobody answers: the pipe front end cancels the logon.
    state.SetNoticePipe("\\\\.\\pipe\\px-gone");
    PipeUserInteraction interaction(trace, state, link, notifier);
    std::string user;
    std::string password;
    EXPECT_FALSE(interaction.AskNetworkPassword({"\\\\srv\\secret", "?"}, user, password));
}

// A client that takes a question and answers it only once the test lets it, long after the
// notifier's question wait.
class SilentClientTest : public ::testing::Test {
protected:
    static constexpr uint32_t kQuestionWaitMs = 300;

    // The reply, given at once or held until Release.
    void Answer(std::string reply, bool held) {
        m_release = std::promise<void>();
        std::shared_future<void> released = m_release.get_future().share();
        m_client.SetAnswer([reply, held, released](const std::string&) {
            if (held)
                released.wait_for(std::chrono::seconds(30));
            return reply;
        });
    }
    void Release() { m_release.set_value(); }
    static ConfirmQuestion Question(const std::string& text) {
        ConfirmQuestion question;
        question.m_text = text;
        return question;
    }

    Trace trace;
    ServiceState state;
    test::FakeServiceLink link;
    test::LockedRegistry registry;
    ClientNotifier notifier{trace,    state,   link,
                            registry, 1 << 16, ClientWaits{2000, 2000, kQuestionWaitMs}};
    PipeUserInteraction interaction{trace, state, link, notifier};
    test::ClientPipe m_client{trace};
    std::promise<void> m_release;
};

TEST_F(SilentClientTest, AReplaceQuestionNotAnsweredInTimeCancelsWhileAnEmptyReplyIsNoAnswer) {
    const std::string yesToAll =
        "<ZEVMSG><NP_Copy_Confirmation_Replace_All>Y</NP_Copy_Confirmation_Replace_All></ZEVMSG>";
    const struct {
        std::string reply;
        bool held;
        std::optional<int> confirm; // nothing: no answer of the four
        ConfirmAnswer interaction;
    } cases[] = {
        // The answer to replace everything, had it come, would come too late.
        {yesToAll, true, kConfirmCancel, ConfirmAnswer::Abort},
        {"", false, std::nullopt, ConfirmAnswer::No},
        {"<ZEVMSG><Other/></ZEVMSG>", false, std::nullopt, ConfirmAnswer::No},
        {yesToAll, false, kConfirmReplaceAll, ConfirmAnswer::YesToAll},
    };
    state.SetNoticePipe(m_client.Name());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply + (c.held ? " held" : ""));
        Answer(c.reply, c.held);
        const std::optional<int> confirm =
            notifier.AskConfirmation("replace b.txt?", std::nullopt, true);
        if (c.held)
            Release();
        EXPECT_EQ(confirm, c.confirm);
        Answer(c.reply, c.held);
        const ConfirmAnswer answer = interaction.ConfirmReplace(Question("replace b.txt?"));
        if (c.held)
            Release();
        EXPECT_EQ(answer, c.interaction);
    }
}

TEST_F(SilentClientTest, AMessageBoxNotAnsweredInTimeTakesTheSafeButton) {
    state.SetNoticePipe(m_client.Name());
    Answer("<ZEVMSG><NP_Message_Box_Return_Value>6</NP_Message_Box_Return_Value></ZEVMSG>", true);
    const int box = notifier.ShowMessageBox("Delete", "Delete a.txt?", 0x23);
    Release();
    EXPECT_EQ(box, -1);
    Answer("<ZEVMSG><NP_Message_Box_Return_Value>6</NP_Message_Box_Return_Value></ZEVMSG>", true);
    const ConfirmAnswer answer = interaction.ConfirmDelete(Question("Delete a.txt?"));
    Release();
    EXPECT_EQ(answer, ConfirmAnswer::No);
}

TEST_F(NotificationsTest, MessageBoxAsksTheJobsPipeThenTheSuitePipe) {
    state.SetNoticePipe("\\\\.\\pipe\\px-gone");
    EXPECT_EQ(notifier.ShowMessageBox("Title", "Nobody", 4), -1);

    test::ClientPipe silent(trace);
    state.SetNoticePipe(silent.Name());
    EXPECT_EQ(notifier.ShowMessageBox("Title", "Silent", 4), -1);

    test::ClientPipe client(trace, [](const std::string&) {
        return "<ZEVMSG><NP_Message_Box_Return_Value>6</NP_Message_Box_Return_Value></ZEVMSG>";
    });
    state.SetNoticePipe(client.Name());
    EXPECT_EQ(notifier.ShowMessageBox("Título", "Inhalt", 0x24), 6);
    const std::string box = client.Notices().at(0);
    EXPECT_EQ(Command(box), "NP_Cmd_Show_Message_Box");
    EXPECT_EQ(Value(box, "NP_Message_Box_Title"), "Título");
    EXPECT_EQ(Value(box, "NP_Message_Box_Title_Hex"), platform::HexFromUtf16(u"Título"));
    EXPECT_EQ(Value(box, "NP_Message_Box_Content_Hex"), platform::HexFromUtf16(u"Inhalt"));
    EXPECT_EQ(Value(box, "NP_Message_Box_TypeID"), "36");
}

TEST_F(NotificationsTest, CancelPollSetsTheAbortFlagOnlyOnYes) {
    test::ClientPipe client(trace);
    state.SetNoticePipe(client.Name());
    for (const auto& [reply, expected] : std::vector<std::pair<std::string, int>>{
             {"", 0},
             {"<ZEVMSG><NP_User_Click_Cancel>N</NP_User_Click_Cancel></ZEVMSG>", 0},
             {"<ZEVMSG><NP_User_Click_Cancel>Y</NP_User_Click_Cancel></ZEVMSG>", 1}}) {
        client.SetAnswer([reply = reply](const std::string&) { return reply; });
        EXPECT_EQ(notifier.PollUserCancel(), expected) << reply;
        EXPECT_EQ(link.hostsAbort.load(), expected == 1);
    }
    EXPECT_EQ(client.Notices().at(0),
              "<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_User_Click_Cancel</NP_Cmd></ZEVMSG>");
}

TEST_F(NotificationsTest, ProgressSendsChangesOnlyAndNeverTextsWithEmptyQuotes) {
    test::ClientPipe client(trace);
    state.SetNoticePipe(client.Name());
    notifier.CopyProgress("Copying \"a.txt\"", u"Copying \"a.txt\"", "00:01", 1000, 250);
    notifier.CopyProgress("Copying \"a.txt\"", u"Copying \"a.txt\"", "00:01", 1000, 250);
    notifier.CopyProgress("Copying \"\"", u"Copying \"\"", "00:02", 1000, 250);
    // Posted without waiting for a reply: a heartbeat to the same pipe orders after it.
    std::string reply;
    notifier.Request(client.Name(), "<ZEVMSG><Sync/></ZEVMSG>", reply);
    const auto notices = client.Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(Command(notices[0]), "NP_Cmd_Copy_Progress_Status_Notify");
    EXPECT_EQ(Value(notices[0], "NP_Copy_Process_Progress_Info"), "Copying \"a.txt\"");
    EXPECT_EQ(Value(notices[0], "NP_Copy_Process_Progress_Info_Hex"),
              platform::HexFromUtf16(u"Copying \"a.txt\""));
    EXPECT_EQ(Value(notices[0], "NP_Copy_Process_Elasp_Time"), "00:01");
    EXPECT_EQ(Value(notices[0], "NP_Copy_Process_Progress_Bar_Total"), "1000");
    EXPECT_EQ(Value(notices[0], "NP_Copy_Process_Progress_Bar_Current"), "250");
}

TEST_F(NotificationsTest, NetworkModeIsTakenOverByAClientOrStartsTheProgramOnce) {
    registry.SetText("Software\\Pontix\\6611", "HostDeploymentFunctionPath", "/opt/suite");
    // Nobody on the suite's pipe: the program is started with its parameter.
    EXPECT_EQ(notifier.DetectNetworkMode(), 1);
    EXPECT_EQ(Registry("Software\\Zev\\Kestrune", "NetMode"), "Y");
    auto started = link.StartedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].path, "/opt/suite/{3C1E7B20-5A9D-4F61-B8E2-7D04C9A51F36}/Lumiran.exe");
    EXPECT_EQ(started[0].arguments,
              std::vector<std::string>{
                  "-GS:RTEnv\"<ZEVMSG><RemoteIsNetworkMode>Y</RemoteIsNetworkMode></ZEVMSG>\""});
    EXPECT_EQ(started[0].workingFolder, "/opt/suite/{3C1E7B20-5A9D-4F61-B8E2-7D04C9A51F36}");
    EXPECT_TRUE(state.m_networkModeProgramStarted);

    // A named program that exists is preferred; one already running is not started again.
    registry.SetText("Software\\Pontix\\6611", "RemoteShare", "share.exe");
    link.AddFile("/opt/suite/{3C1E7B20-5A9D-4F61-B8E2-7D04C9A51F36}/share.exe");
    EXPECT_EQ(notifier.DetectNetworkMode(), 1);
    EXPECT_EQ(link.StartedPrograms().at(1).path,
              "/opt/suite/{3C1E7B20-5A9D-4F61-B8E2-7D04C9A51F36}/share.exe");
    link.programRunning = true;
    EXPECT_EQ(notifier.DetectNetworkMode(), 0);
    EXPECT_EQ(link.StartedPrograms().size(), 2u);
}

TEST_F(NotificationsTest, PipelineDataIsNotAcceptedWithoutAListeningClient) {
    const char data[] = "block";
    EXPECT_FALSE(notifier.SendPipelineData(data, sizeof data));
}

} // namespace
} // namespace pontix

namespace pontix {
namespace {

TEST_F(NotificationsTest, HostQuestionsAreAnsweredByTheClientProgramElseTheSafeDefault) {
    PipeUserInteraction ui(trace, state, link, notifier);
    ConfirmQuestion question;
    question.m_text = "Replace C:\\t\\a.txt?";
    // Nobody listens: the target is kept, a yes/no box says No, an OK/Cancel box Cancel.
    state.SetNoticePipe("\\\\.\\pipe\\px-gone");
    EXPECT_EQ(ui.ConfirmReplace(question), ConfirmAnswer::No);
    EXPECT_EQ(ui.ConfirmDelete(question), ConfirmAnswer::No);
    EXPECT_EQ(ui.MessageBox("Delete?", "Pontix", message_box::kYesNo), message_box::kIdNo);
    EXPECT_EQ(ui.MessageBox("Go on?", "Pontix", message_box::kOkCancel), message_box::kIdCancel);
    EXPECT_EQ(ui.MessageBox("Done", "Pontix", message_box::kOk), message_box::kIdOk);

    struct Case {
        std::string reply;
        ConfirmAnswer answer;
    };
    test::ClientPipe client(trace);
    state.SetNoticePipe(client.Name());
    for (const Case& c : std::vector<Case>{
             {"<ZEVMSG><NP_Copy_Confirmation_Yes>Y</NP_Copy_Confirmation_Yes></ZEVMSG>",
              ConfirmAnswer::Yes},
             {"<ZEVMSG><NP_Copy_Confirmation_No>Y</NP_Copy_Confirmation_No></ZEVMSG>",
              ConfirmAnswer::No},
             {"<ZEVMSG><NP_Copy_Confirmation_Replace_All>Y</NP_Copy_Confirmation_Replace_All>"
              "</ZEVMSG>",
              ConfirmAnswer::YesToAll},
             {"<ZEVMSG><NP_Copy_Confirmation_Cancel>Y</NP_Copy_Confirmation_Cancel></ZEVMSG>",
              ConfirmAnswer::Abort},
             {"<ZEVMSG><Other>Y</Other></ZEVMSG>", ConfirmAnswer::No}}) {
        client.SetAnswer([&c](const std::string&) { return c.reply; });
        EXPECT_EQ(ui.ConfirmReplace(question), c.answer) << c.reply;
    }
    EXPECT_EQ(Value(client.Notices().at(0), "NP_Copy_Confirmation_Message"), question.m_text);

    client.SetAnswer([](const std::string&) {
        return "<ZEVMSG><NP_Message_Box_Return_Value>6</NP_Message_Box_Return_Value></ZEVMSG>";
    });
    EXPECT_EQ(ui.ConfirmDelete(question), ConfirmAnswer::Yes);
    client.SetAnswer([](const std::string&) {
        return "<ZEVMSG><NP_User_Click_Cancel>Y</NP_User_Click_Cancel></ZEVMSG>";
    });
    EXPECT_TRUE(ui.CancelRequested());
    EXPECT_TRUE(link.hostsAbort);
}

TEST_F(NotificationsTest, ProgressOfAHostOperationReachesTheJobsPipe) {
    PipeUserInteraction ui(trace, state, link, notifier);
    test::ClientPipe client(trace);
    state.SetNoticePipe(client.Name());
    ui.ProgressBegin("Copy");
    EXPECT_TRUE(ui.ProgressRunning());
    const uint64_t before = ui.ProgressValue();
    ui.ProgressItem("Copy \"a.txt\" in progress...");
    EXPECT_NE(ui.ProgressValue(), before);
    ui.ProgressEnd();
    EXPECT_FALSE(ui.ProgressRunning());
    std::string reply;
    notifier.Request(client.Name(), "<ZEVMSG><Sync/></ZEVMSG>", reply);
    const auto notices = client.Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(Value(notices[0], "NP_Copy_Process_Progress_Info"), "Copy \"a.txt\" in progress...");
    EXPECT_EQ(Value(notices[0], "NP_Copy_Process_Progress_Bar_Current"), "0");
}

} // namespace
} // namespace pontix
