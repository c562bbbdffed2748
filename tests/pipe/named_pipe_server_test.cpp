#include "pipe/named_pipe_server.h"
#include "pipe/pipe_control.h"
#include "pipe/pipe_frame.h"
#include "pipe/pipe_name.h"
#include "pipe_test_support.h"
#include "platform/unix_socket.h"
#include "platform/win32_error.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pontix {
namespace {

constexpr uint32_t kWait = 10000;
constexpr uint32_t kOutputSize = 4096;
constexpr uint32_t kInputSize = 2048;
const std::string kHeartbeat = "<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_Heartbeat</NP_Cmd></ZEVMSG>";

// A listening service object and a client object with settings of its own, as two programs
// would have.
class PipeServerTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start() {
        m_server = std::make_unique<CNamedPipeServer>(m_serverSettings, m_trace, &m_service);
        m_serverSettings.SetPipeParams(m_name, kInputSize, kOutputSize);
        ASSERT_TRUE(m_server->StartListen());
        ASSERT_TRUE(m_server->WaitListening(kWait));
    }

    std::string Marked(std::string_view text) { return MarkedMessage(kServiceMarkerKind, text); }

    Trace m_trace;
    std::string m_name = test::UniquePipeName("srv");
    PipeSettings m_serverSettings;
    PipeSettings m_clientSettings{PipeParams{m_name, kInputSize, 1 << 20}};
    test::RecordingService m_service;
    std::unique_ptr<CNamedPipeServer> m_server;
    CNamedPipeServer m_client{m_clientSettings, m_trace};
};

TEST_F(PipeServerTest, ServiceReplyIsPaddedWithZerosToTheOutputSize) {
    PipeReply reply;
    ASSERT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 1);
    EXPECT_EQ(reply.content, "reply:" + kHeartbeat);
    EXPECT_EQ(reply.size, kOutputSize);
    ASSERT_EQ(m_service.Requests(), std::vector<std::string>{Marked(kHeartbeat)});

    std::string text;
    ASSERT_EQ(m_client.SendPipeRequest("<ZEVMSG><A>1</A></ZEVMSG>", text), 1);
    EXPECT_EQ(text, "reply:<ZEVMSG><A>1</A></ZEVMSG>");
}

TEST_F(PipeServerTest, SendPipeDataFillsTheCallersBufferAsAWholeReplyWould) {
    // A caller buffer larger than the reply: reply bytes then zeros, the rest untouched.
    std::vector<char> big(kOutputSize + 100, 'x');
    size_t got = 0;
    ASSERT_EQ(
        m_client.SendPipeData("<D/>", 4, big.data(), big.size(), {}, kServiceMarkerKind, &got), 1);
    EXPECT_EQ(got, kOutputSize);
    const std::string expected = "reply:<D/>";
    EXPECT_EQ(std::string(big.data(), expected.size()), expected);
    for (size_t i = expected.size(); i < kOutputSize; ++i)
        ASSERT_EQ(big[i], '\0') << i;
    EXPECT_EQ(std::string(big.data() + kOutputSize, 100), std::string(100, 'x'));

    // A small buffer takes the leading bytes only.
    char small[8];
    ASSERT_EQ(m_client.SendPipeData("<D/>", 4, small, sizeof small, {}, kServiceMarkerKind, &got),
              1);
    EXPECT_EQ(got, sizeof small);
    EXPECT_EQ(std::string(small, sizeof small), "reply:<D");
}

TEST_F(PipeServerTest, RequestWithoutServiceMarkerGetsAnAllZeroReplyAndNoService) {
    PipeReply reply;
    ASSERT_EQ(m_client.SendPipeMessage(kHeartbeat, reply, {}, kPlainMarkerKind), 1);
    EXPECT_EQ(reply.size, kOutputSize);
    EXPECT_TRUE(reply.IsAllZero());
    EXPECT_EQ(reply.Text(), "");
    // Pipe-control commands need the marker too: the listener goes on.
    ASSERT_EQ(m_client.SendPipeMessage(
                  "<ZEVMSG><NP_Cmd>NP_Cmd_Iterminate_Listen_Thread</NP_Cmd></ZEVMSG>", reply, {},
                  kPlainMarkerKind),
              1);
    EXPECT_TRUE(reply.IsAllZero());
    EXPECT_EQ(m_service.Count(), 0u);
    ASSERT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 1);
    EXPECT_EQ(m_service.Count(), 1u);
}

TEST_F(PipeServerTest, ReplyThatDoesNotFitLeavesZeros) {
    PipeReplyBuffer buffer(10);
    EXPECT_TRUE(buffer.SetText("12345678")); // 8 + 1 < 10
    EXPECT_FALSE(buffer.SetText("123456789"));
    EXPECT_EQ(buffer.Text(), "12345678");
    PipeReplyBuffer fresh(10);
    EXPECT_FALSE(fresh.SetText("123456789"));
    EXPECT_EQ(fresh.Text(), "");

    // A listener whose output buffer cannot hold the service's reply answers with zeros.
    PipeSettings smallSettings{PipeParams{test::UniquePipeName("small"), kInputSize, 64}};
    CNamedPipeServer small(smallSettings, m_trace, &m_service);
    ASSERT_TRUE(small.StartListen());
    ASSERT_TRUE(small.WaitListening(kWait));
    PipeReply reply;
    ASSERT_EQ(m_client.SendPipeMessage(kHeartbeat, reply, smallSettings.PipeName()), 1);
    EXPECT_EQ(reply.size, 64u);
    EXPECT_TRUE(reply.IsAllZero());
    EXPECT_EQ(m_service.Count(), 1u);
}

TEST_F(PipeServerTest, TerminateCommandEndsTheListenerAfterItsRequest) {
    PipeReply reply;
    ASSERT_EQ(m_client.SendPipeMessage(
                  "<ZEVMSG><NP_Cmd>NP_Cmd_Iterminate_Listen_Thread</NP_Cmd></ZEVMSG>", reply),
              1);
    // No reply text, and none of a previous request either.
    EXPECT_EQ(reply.size, 0u);
    ASSERT_TRUE(m_server->WaitListenerEnd(kWait));
    EXPECT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 0);
    EXPECT_EQ(platform::LastError(), platform::win32::kFileNotFound);
    EXPECT_EQ(m_service.Count(), 0u);
    // It can be started again.
    ASSERT_TRUE(m_server->StartListen());
    ASSERT_TRUE(m_server->WaitListening(kWait));
    EXPECT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 1);
    EXPECT_EQ(reply.content, "reply:" + kHeartbeat);
}

TEST_F(PipeServerTest, ResetPipeParamsChangesOnlyWhatIsGivenAndEndsTheListener) {
    std::string text;
    ASSERT_EQ(m_client.SendPipeRequest("<ZEVMSG><NP_Cmd>NP_Cmd_ResetPipeParams</NP_Cmd><T5></T5>"
                                       "<T6>0</T6><T7>8192</T7></ZEVMSG>",
                                       text),
              1);
    EXPECT_EQ(text, kControlSuccessReply);
    ASSERT_TRUE(m_server->WaitListenerEnd(kWait));
    const PipeParams params = m_serverSettings.Get();
    EXPECT_EQ(params.name, m_name);
    EXPECT_EQ(params.inputSize, kInputSize);
    EXPECT_EQ(params.outputSize, 8192u);

    // The next listener uses the new settings: a new name and the new output size.
    const std::string newName = test::UniquePipeName("reset");
    m_serverSettings.SetPipeName(newName);
    ASSERT_TRUE(m_server->StartListen());
    ASSERT_TRUE(m_server->WaitListening(kWait));
    PipeReply reply;
    ASSERT_EQ(m_client.SendPipeMessage(kHeartbeat, reply, newName), 1);
    EXPECT_EQ(reply.size, 8192u);
}

TEST_F(PipeServerTest, ResetPipeParamsWithANameOutsideThePipeFolderChangesNothing) {
    for (const char* name :
         {"\\\\.\\pipe\\..", "/tmp/x", "\\\\.\\pipe\\a\\b", "\\\\host\\pipe\\x"}) {
        std::string text;
        ASSERT_EQ(m_client.SendPipeRequest(std::string("<ZEVMSG><NP_Cmd>NP_Cmd_ResetPipeParams"
                                                       "</NP_Cmd><T5>") +
                                               name + "</T5><T7>100</T7></ZEVMSG>",
                                           text),
                  1);
        EXPECT_EQ(text, kControlFailReply) << name;
        EXPECT_EQ(m_serverSettings.Get().name, m_name);
        EXPECT_EQ(m_serverSettings.Get().outputSize, kOutputSize);
    }
    EXPECT_TRUE(m_server->IsListening());
    std::string text;
    EXPECT_EQ(m_client.SendPipeRequest(kHeartbeat, text), 1);
    EXPECT_EQ(text, "reply:" + kHeartbeat);
}

TEST_F(PipeServerTest, ControlCommandTextOf1024BytesOrMoreGoesToTheService) {
    const std::string head = "<ZEVMSG><NP_Cmd>NP_Cmd_Iterminate_Listen_Thread</NP_Cmd><P>";
    const std::string tail = "</P></ZEVMSG>";
    const auto padded = [&](size_t length) {
        return head + std::string(length - head.size() - tail.size(), 'p') + tail;
    };
    PipeReply reply;
    ASSERT_EQ(m_client.SendPipeMessage(padded(1024), reply), 1);
    EXPECT_EQ(m_service.Count(), 1u);
    EXPECT_EQ(reply.content, "reply:" + padded(1024));
    EXPECT_TRUE(m_server->IsListening());

    ASSERT_EQ(m_client.SendPipeMessage(padded(1023), reply), 1);
    EXPECT_EQ(m_service.Count(), 1u);
    EXPECT_TRUE(m_server->WaitListenerEnd(kWait));
}

TEST_F(PipeServerTest, RequestLongerThanTheInputSizeIsNotReadAndTheListenerGoesOn) {
    PipeReply reply;
    EXPECT_EQ(m_client.SendPipeMessage(std::string(kInputSize, 'a'), reply), 0);
    EXPECT_EQ(platform::LastError(), 111u);

    // A client that ignores the limit gets no reply and nothing is served.
    const auto path = PipeSocketPath(m_name);
    ASSERT_TRUE(path);
    uint32_t error = 0;
    platform::UnixSocket raw = platform::UnixSocket::Connect(*path, error);
    ASSERT_TRUE(raw.Valid());
    SocketPipeStream stream(raw);
    PipeGreeting greeting;
    ASSERT_EQ(ReadGreeting(stream, greeting, kWait), FrameResult::Ok);
    EXPECT_EQ(greeting.status, kGreetingAccepted);
    EXPECT_EQ(greeting.inputLimit, kInputSize);
    const uint8_t header[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(stream.Write(header, sizeof header, kWait), PipeStream::Io::Ok);
    EXPECT_NE(ReadReply(stream, 100, reply, kWait), FrameResult::Ok);
    raw.Close();

    EXPECT_EQ(m_service.Count(), 0u);
    EXPECT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 1);
    EXPECT_EQ(reply.content, "reply:" + kHeartbeat);
}

TEST_F(PipeServerTest, PostPipeRequestDeliversWithoutReadingAReply) {
    ASSERT_EQ(m_client.PostPipeRequest("<ZEVMSG><P/></ZEVMSG>"), 1);
    // The next exchange is served after the posted one.
    PipeReply reply;
    ASSERT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 1);
    EXPECT_EQ(m_service.Requests(),
              (std::vector<std::string>{Marked("<ZEVMSG><P/></ZEVMSG>"), Marked(kHeartbeat)}));
}

TEST_F(PipeServerTest, ClientOfAnotherUserIsRefused) {
    const auto own =
        ProcessUserId(PipeSocketPath(m_name)->substr(0, PipeSocketPath(m_name)->rfind('/')));
    ASSERT_TRUE(own);
    m_server->SetAllowedPeerUid(*own + 1);
    PipeReply reply;
    EXPECT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 0);
    EXPECT_EQ(platform::LastError(), platform::win32::kAccessDenied);
    EXPECT_EQ(m_service.Count(), 0u);
    m_server->SetAllowedPeerUid(*own);
    EXPECT_EQ(m_client.SendPipeMessage(kHeartbeat, reply), 1);
    EXPECT_EQ(m_service.Count(), 1u);
}

TEST_F(PipeServerTest, MissingPipeFailsAtOnceWithNotFound) {
    PipeReply reply;
    EXPECT_EQ(m_client.SendPipeMessage(kHeartbeat, reply, test::UniquePipeName("none")), 0);
    EXPECT_EQ(platform::LastError(), platform::win32::kFileNotFound);
    EXPECT_EQ(m_client.SendPipeMessage(kHeartbeat, reply, "\\\\.\\pipe\\.."), 0);
    EXPECT_EQ(platform::LastError(), platform::win32::kInvalidName);
}

TEST_F(PipeServerTest, DestinationIsTheArgumentElseTheCurrentName) {
    EXPECT_EQ(m_client.Destination(""), m_name);
    EXPECT_EQ(m_client.Destination("\\\\.\\pipe\\Arg"), "\\\\.\\pipe\\Arg");
}

TEST_F(PipeServerTest, StopListenStopsThisListenerEvenWhenTheCurrentNameWasSwitched) {
    // Another program's pipe, the name that the notices switch the settings to.
    PipeSettings otherSettings{PipeParams{test::UniquePipeName("other"), 1024, 1024}};
    test::RecordingService otherService;
    CNamedPipeServer other(otherSettings, m_trace, &otherService);
    ASSERT_TRUE(other.StartListen());
    ASSERT_TRUE(other.WaitListening(kWait));

    m_serverSettings.SetPipeName(otherSettings.PipeName());
    ASSERT_TRUE(m_server->StopListen(kWait));
    EXPECT_FALSE(m_server->IsListening());
    EXPECT_TRUE(other.IsListening());
    std::string text;
    EXPECT_EQ(m_client.SendPipeRequest(kHeartbeat, text, otherSettings.PipeName()), 1);
    EXPECT_EQ(otherService.Count(), 1u);
}

TEST_F(PipeServerTest, BusyPipeMakesAClientWaitAndGiveUpAfterItsWait) {
    m_service.HoldRequests();
    std::thread first([&] {
        std::string text;
        EXPECT_EQ(m_client.SendPipeRequest("<ZEVMSG><First/></ZEVMSG>", text), 1);
        EXPECT_EQ(text, "reply:<ZEVMSG><First/></ZEVMSG>");
    });
    ASSERT_TRUE(m_service.WaitEntered(kWait));

    PipeSettings impatientSettings{PipeParams{m_name, kInputSize, kOutputSize}};
    CNamedPipeServer impatient(impatientSettings, m_trace);
    impatient.SetBusyWaitMs(100);
    std::string text;
    EXPECT_EQ(impatient.SendPipeRequest("<ZEVMSG><Gave_Up/></ZEVMSG>", text), 0);
    EXPECT_EQ(platform::LastError(), platform::win32::kSemTimeout);

    // A client with the full wait is served once the listener is free.
    std::thread patient([&] {
        std::string reply;
        EXPECT_EQ(m_client.SendPipeRequest("<ZEVMSG><Patient/></ZEVMSG>", reply), 1);
        EXPECT_EQ(reply, "reply:<ZEVMSG><Patient/></ZEVMSG>");
    });
    m_service.Release();
    first.join();
    patient.join();
    EXPECT_EQ(m_service.Requests(),
              (std::vector<std::string>{Marked("<ZEVMSG><First/></ZEVMSG>"),
                                        Marked("<ZEVMSG><Patient/></ZEVMSG>")}));
}

TEST_F(PipeServerTest, AReplyThatDoesNotComeWithinTheReplyWaitEndsTheSendAndSaysSo) {
    m_service.HoldRequests();
    // The service answers at last, long after the client's reply wait.
    std::thread late([&] {
        if (m_service.WaitEntered(kWait))
            std::this_thread::sleep_for(std::chrono::seconds(3));
        m_service.Release();
    });
    m_client.SetReplyWaitMs(200);
    std::string text = "stale";
    EXPECT_EQ(m_client.SendPipeRequest(kHeartbeat, text), 1);
    EXPECT_EQ(platform::LastError(), platform::win32::kSemTimeout);
    EXPECT_EQ(text, "");
    late.join();

    // A reply that comes in time clears the report.
    m_client.SetReplyWaitMs(kWait);
    EXPECT_EQ(m_client.SendPipeRequest(kHeartbeat, text), 1);
    EXPECT_EQ(platform::LastError(), platform::win32::kSuccess);
    EXPECT_EQ(text, "reply:" + kHeartbeat);
}

TEST_F(PipeServerTest, ConcurrentClientsEachGetTheirOwnReply) {
    constexpr int kClients = 6;
    constexpr int kRequests = 5;
    std::vector<std::thread> clients;
    std::atomic<int> served{0};
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            PipeSettings settings{PipeParams{m_name, kInputSize, kOutputSize}};
            CNamedPipeServer client(settings, m_trace);
            for (int r = 0; r < kRequests; ++r) {
                const std::string request = "<ZEVMSG><C>" + std::to_string(c) + "</C><R>" +
                                            std::to_string(r) + "</R></ZEVMSG>";
                std::string reply;
                if (client.SendPipeRequest(request, reply) == 1 && reply == "reply:" + request)
                    ++served;
                else
                    ADD_FAILURE() << "client " << c << " request " << r << " got '" << reply << "'";
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(served.load(), kClients * kRequests);
    EXPECT_EQ(m_service.Count(), static_cast<size_t>(kClients * kRequests));
}

} // namespace
} // namespace pontix
