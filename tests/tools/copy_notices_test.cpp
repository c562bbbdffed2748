// How pontixctl answers the notices of a copy job.
#include "platform/text_encoding.h"
#include "tools/copy_notices.h"
#include "xml/xml_message.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace pontix::tools {
namespace {

// Records what it is shown and answers replace questions with a fixed answer.
class ScriptedObserver : public CopyObserver {
public:
    void Progress(const ProgressNotice& notice) override { progress.push_back(notice); }
    ReplaceAnswer AskReplace(const std::string& message, bool severalItems) override {
        questions.push_back(message);
        several.push_back(severalItems);
        return answer;
    }
    void Message(const std::string& title, const std::string& text, bool error) override {
        messages.push_back(title + "|" + text + (error ? "|error" : ""));
    }

    bool AskLogon(const std::string& place, const std::string& text, std::string& user,
                  std::string& password) override {
        logons.push_back(place + "|" + text + "|" + user);
        if (!logonUser)
            return false;
        user = logonUser;
        password = logonPassword;
        return true;
    }

    ReplaceAnswer answer = ReplaceAnswer::No;
    const char* logonUser = nullptr; // nullptr: the logon is cancelled
    const char* logonPassword = "";
    std::vector<std::string> logons;
    std::vector<ProgressNotice> progress;
    std::vector<std::string> questions;
    std::vector<bool> several;
    std::vector<std::string> messages;
};

std::string Value(const std::string& reply, const char* tag) {
    CXMLMsg message;
    if (!message.Load(reply))
        return "<unreadable>";
    return message.GetValue(tag);
}

class CopyNoticesTest : public ::testing::Test {
protected:
    ScriptedObserver observer;
    CopyNotices notices{"NP_Cmd_Local_To_Remote_Finish", "s-1", observer};
};

TEST_F(CopyNoticesTest, ReplaceQuestionsAreAnsweredWithTheTagOfTheAnswer) {
    struct Case {
        ReplaceAnswer answer;
        const char* tag;
    };
    const Case cases[] = {
        {ReplaceAnswer::Yes, "NP_Copy_Confirmation_Yes"},
        {ReplaceAnswer::No, "NP_Copy_Confirmation_No"},
        {ReplaceAnswer::All, "NP_Copy_Confirmation_Replace_All"},
        {ReplaceAnswer::Cancel, "NP_Copy_Confirmation_Cancel"},
    };
    const std::string hexMessage = platform::HexFromUtf16(u"Datei „ä.txt“ ersetzen?");
    for (const Case& c : cases) {
        observer.answer = c.answer;
        const std::string reply = notices.Answer(
            "<ZEVMSG><NP_Cmd>NP_Cmd_Get_Confirmation_For_Copy</NP_Cmd>"
            "<NP_Copy_Confirmation_Message>Datei ?.txt ersetzen?</NP_Copy_Confirmation_Message>"
            "<NP_Copy_Process_Progress_Info_Hex>" +
            hexMessage +
            "</NP_Copy_Process_Progress_Info_Hex>"
            "<NP_Copy_Confirmation_MutipleOpr>Y</NP_Copy_Confirmation_MutipleOpr></ZEVMSG>");
        EXPECT_EQ(Value(reply, c.tag), "Y") << c.tag << ": " << reply;
        CXMLMsg message;
        ASSERT_TRUE(message.Load(reply));
        EXPECT_EQ(message.Root().Children().size(), 1u) << reply;
    }
    ASSERT_EQ(observer.questions.size(), 4u);
    EXPECT_EQ(observer.questions[0], "Datei „ä.txt“ ersetzen?");
    EXPECT_TRUE(observer.several[0]);

    // Once the user cancelled, further questions are answered Cancel without asking.
    notices.RequestCancel();
    observer.answer = ReplaceAnswer::All;
    EXPECT_EQ(Value(notices.Answer("<ZEVMSG><NP_Cmd>NP_Cmd_Get_Confirmation_For_Copy</NP_Cmd>"
                                   "<NP_Copy_Confirmation_Message>m</NP_Copy_Confirmation_Message>"
                                   "</ZEVMSG>"),
                    "NP_Copy_Confirmation_Cancel"),
              "Y");
    EXPECT_EQ(observer.questions.size(), 4u);
}

TEST_F(CopyNoticesTest, CancelPollTellsWhetherTheUserCancelled) {
    const std::string poll = "<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_User_Click_Cancel</NP_Cmd></ZEVMSG>";
    EXPECT_EQ(Value(notices.Answer(poll), "NP_User_Click_Cancel"), "N");
    notices.RequestCancel();
    EXPECT_EQ(Value(notices.Answer(poll), "NP_User_Click_Cancel"), "Y");
}

TEST_F(CopyNoticesTest, MessageBoxesGetTheSafeButtonAndStopIconsCountAsErrors) {
    struct Case {
        int type;
        int answer;
        bool error;
    };
    const Case cases[] = {
        {0x00, 1, false}, // OK
        {0x10, 1, true},  // OK, stop icon
        {0x30, 1, true},  // OK, warning icon
        {0x40, 1, false}, // OK, information icon
        {0x01, 2, false}, // OK / Cancel
        {0x12, 3, true},  // Abort / Retry / Ignore
        {0x03, 2, false}, // Yes / No / Cancel
        {0x24, 7, false}, // Yes / No, question icon
        {0x05, 2, false}, // Retry / Cancel
    };
    size_t errors = 0;
    for (const Case& c : cases) {
        const std::string reply = notices.Answer(
            "<ZEVMSG><NP_Cmd>NP_Cmd_Show_Message_Box</NP_Cmd>"
            "<NP_Message_Box_Title>Pontix</NP_Message_Box_Title>"
            "<NP_Message_Box_Content>text " +
            std::to_string(c.type) + "</NP_Message_Box_Content><NP_Message_Box_TypeID>" +
            std::to_string(c.type) + "</NP_Message_Box_TypeID></ZEVMSG>");
        EXPECT_EQ(Value(reply, "NP_Message_Box_Return_Value"), std::to_string(c.answer)) << c.type;
        errors += c.error ? 1 : 0;
        EXPECT_EQ(notices.Errors().size(), errors) << c.type;
    }
    EXPECT_EQ(notices.Errors().front(), "text 16");
    EXPECT_EQ(observer.messages[1], "Pontix|text 16|error");
}

TEST_F(CopyNoticesTest, OnlyTheFinishOfThisJobEndsItAndOffLineIsNoticed) {
    const std::string success = "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";
    struct Case {
        const char* notice;
        bool finished;
        bool offline;
    };
    const Case cases[] = {
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Remote_to_Local_Finish</NP_Cmd><NP_CASID>s-1</NP_CASID></ZEVMSG>",
         false, false},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Local_To_Remote_Finish</NP_Cmd><NP_CASID>s-2</NP_CASID></ZEVMSG>",
         false, false},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Is_Offline</NP_Cmd>"
         "<NP_Src_Notify_Source>NP_Val_Native_Engine</NP_Src_Notify_Source></ZEVMSG>",
         false, true},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Is_Online</NP_Cmd></ZEVMSG>", false, false},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Notice_Bad_Connection_Status</NP_Cmd></ZEVMSG>", false, false},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Local_To_Remote_Finish</NP_Cmd><NP_CASID>s-1</NP_CASID></ZEVMSG>",
         true, false},
    };
    for (const Case& c : cases) {
        // Every notice is acknowledged, so that pontix does not send it again.
        EXPECT_EQ(notices.Answer(c.notice), success) << c.notice;
        EXPECT_EQ(notices.Finished(), c.finished) << c.notice;
        EXPECT_EQ(notices.RemoteWentOffline(), c.offline) << c.notice;
    }
}

TEST_F(CopyNoticesTest, ProgressIsPassedOnAndBrokenNoticesGetNoAnswer) {
    notices.Answer("<ZEVMSG><NP_Cmd>NP_Cmd_Copy_Progress_Status_Notify</NP_Cmd>"
                   "<NP_Copy_Process_Progress_Info>C:\\a\\?.bin</NP_Copy_Process_Progress_Info>"
                   "<NP_Copy_Process_Progress_Info_Hex>" +
                   platform::HexFromUtf16(u"C:\\a\\ß.bin") +
                   "</NP_Copy_Process_Progress_Info_Hex>"
                   "<NP_Copy_Process_Elasp_Time>  1.0 Seconds , 50.00 % 1.000 Mbytes"
                   "</NP_Copy_Process_Elasp_Time>"
                   "<NP_Copy_Process_Progress_Bar_Total>1000</NP_Copy_Process_Progress_Bar_Total>"
                   "<NP_Copy_Process_Progress_Bar_Current>500"
                   "</NP_Copy_Process_Progress_Bar_Current></ZEVMSG>");
    ASSERT_EQ(observer.progress.size(), 1u);
    EXPECT_EQ(observer.progress[0].item, "C:\\a\\ß.bin");
    EXPECT_EQ(observer.progress[0].total, 1000u);
    EXPECT_EQ(observer.progress[0].current, 500u);
    EXPECT_EQ(FormatProgressLine(observer.progress[0]), "C:\\a\\ß.bin  50%  1.0 MB/s");

    EXPECT_EQ(notices.Answer(""), "");
    EXPECT_FALSE(notices.Finished());
}

// A job stuck in pontix keeps being polled for a cancel; that is no sign of life, and
// neither is the same progress again, so the client's watchdog still fires (it waited for
// a stuck copy for a quarter of an hour).
TEST_F(CopyNoticesTest, OnlyNewsOfTheJobEndsTheQuiet) {
    const auto progress = [](int current) {
        return "<ZEVMSG><NP_Cmd>NP_Cmd_Copy_Progress_Status_Notify</NP_Cmd>"
               "<NP_Copy_Process_Progress_Info>C:\\a</NP_Copy_Process_Progress_Info>"
               "<NP_Copy_Process_Progress_Bar_Total>1000</NP_Copy_Process_Progress_Bar_Total>"
               "<NP_Copy_Process_Progress_Bar_Current>" +
               std::to_string(current) + "</NP_Copy_Process_Progress_Bar_Current></ZEVMSG>";
    };
    const auto quietSince = std::chrono::milliseconds(200);
    notices.Answer(progress(10));
    std::this_thread::sleep_for(quietSince);
    notices.Answer("<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_User_Click_Cancel</NP_Cmd></ZEVMSG>");
    notices.Answer(progress(10));
    EXPECT_GE(notices.QuietFor(), quietSince);

    notices.Answer(progress(20));
    EXPECT_LT(notices.QuietFor(), quietSince);
}

// A logon question gets the user's name and password in their hex UTF-16 form (a password
// may hold any character), or Cancel; a cancelled copy cancels its logons too.
TEST_F(CopyNoticesTest, LogonQuestionsAreAnsweredWithTheNameAndPasswordOrCancel) {
    const std::string question =
        "<ZEVMSG><NP_Cmd>NP_Cmd_Get_Network_Logon</NP_Cmd>"
        "<NP_Network_Logon_Place>\\\\srv\\secret</NP_Network_Logon_Place>"
        "<NP_Network_Logon_Message>Wrong password</NP_Network_Logon_Message>"
        "<NP_Network_Logon_User_Hex>" +
        platform::HexFromUtf16(u"last") + "</NP_Network_Logon_User_Hex></ZEVMSG>";
    const std::string cancelled = notices.Answer(question);
    EXPECT_EQ(Value(cancelled, "NP_Network_Logon_Cancel"), "Y");
    EXPECT_EQ(Value(cancelled, "NP_Network_Logon_OK"), "");
    ASSERT_EQ(observer.logons.size(), 1u);
    EXPECT_EQ(observer.logons[0], "\\\\srv\\secret|Wrong password|last");

    observer.logonUser = "jörg";
    observer.logonPassword = " <p&w> ";
    const std::string given = notices.Answer(question);
    EXPECT_EQ(Value(given, "NP_Network_Logon_OK"), "Y");
    EXPECT_EQ(platform::Utf16FromHex(Value(given, "NP_Network_Logon_User_Hex")), u"jörg");
    EXPECT_EQ(platform::Utf16FromHex(Value(given, "NP_Network_Logon_Password_Hex")), u" <p&w> ");

    notices.RequestCancel();
    EXPECT_EQ(Value(notices.Answer(question), "NP_Network_Logon_Cancel"), "Y");
    EXPECT_EQ(observer.logons.size(), 2u) << "a cancelled copy asks nobody";
}

} // namespace
} // namespace pontix::tools
