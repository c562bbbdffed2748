// How pontixctl listens for the other PC's requests and answers them.
#include "pipe/server_node_notify.h"
#include "tools/remote_requests.h"
#include "xml/tag_text.h"
#include "xml/xml_message.h"

#include <gtest/gtest.h>

namespace pontix::tools {
namespace {

TEST(RemoteRequestListener, TakesForwardedRequestsWholeAndAnswersEveryMessageWithSuccess) {
    RemoteRequestListener listener;
    const std::string requests[] = {
        "<ZEVMSG><NP_Cmd>Ping</NP_Cmd><NP_Up_Notice_NamePipe_Name>asker</"
        "NP_Up_Notice_NamePipe_Name></ZEVMSG>",
        // A payload that holds the wrapper's own tag comes through unchanged as well.
        "<ZEVMSG><Note>&lt;x&gt;</Note><NP_Remote_Request_Info_2>inner</NP_Remote_Request_Info_2>"
        "</ZEVMSG>",
    };
    for (const std::string& request : requests) {
        const std::string reply = listener.Answer(ForwardedRequestText(request));
        EXPECT_EQ(GetTagText(reply, "T1"), "NP_Exe_Result_Success");
        RemoteRequestListener::Received received;
        ASSERT_TRUE(listener.Next(received, 0));
        EXPECT_TRUE(received.request);
        EXPECT_EQ(received.text, request);
    }

    listener.Answer("<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Is_Online</NP_Cmd></ZEVMSG>");
    RemoteRequestListener::Received notice;
    ASSERT_TRUE(listener.Next(notice, 0));
    EXPECT_FALSE(notice.request);
    EXPECT_EQ(notice.text, "NP_Cmd_Remote_Is_Online");
    EXPECT_FALSE(listener.Next(notice, 0));
}

TEST(RemoteRequestListener, TheAnswerFindsTheAskersPipeAndSession) {
    const std::string request = "<ZEVMSG><NP_Cmd>Ping</NP_Cmd><NP_Up_Notice_NamePipe_Name>asker"
                                "</NP_Up_Notice_NamePipe_Name><NP_Async_Question_Answer_Session_ID>"
                                "17</NP_Async_Question_Answer_Session_ID></ZEVMSG>";
    CXMLMsg answer;
    ASSERT_TRUE(answer.Load(RemoteAnswerText(request, "pong <&> done")));
    EXPECT_EQ(answer.GetValue("NP_Cmd"), "NP_Cmd_General_Return_Status");
    EXPECT_EQ(answer.GetValue("T1"), "NP_Exe_Result_Success");
    EXPECT_EQ(answer.GetValue("NP_Remote_Answer"), "pong <&> done");
    EXPECT_EQ(answer.GetValue("NP_Up_Notice_NamePipe_Name"), "asker");
    EXPECT_EQ(answer.GetValue("NP_Async_Question_Answer_Session_ID"), "17");

    const std::string issue = IssueToRemoteRequest("<ZEVMSG><A>1</A></ZEVMSG>");
    EXPECT_EQ(GetTagText(issue, "NP_Cmd"), "NP_Cmd_Issue_Request_To_Remote");
    EXPECT_EQ(GetTagText(issue, "NP_Local_Request_Info_2"), "<ZEVMSG><A>1</A></ZEVMSG>");
    CXMLMsg registration;
    ASSERT_TRUE(registration.Load(RegisterPipeRequest("mine")));
    EXPECT_EQ(registration.GetValue("NP_Cmd"), "NP_Cmd_Register_Customer_Name_Pipe");
    EXPECT_EQ(registration.GetValue("NP_Customer_Name_Pipe_Value"), "mine");
}

} // namespace
} // namespace pontix::tools
