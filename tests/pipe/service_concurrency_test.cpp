// The pipe service serves its clients side by side: a request that runs long on a host
// holds up none that only read or set state, while host operations stay one at a time.
#include "client_pipe.h"
#include "pipe/pipe_client.h"
#include "pipe/pipe_marker.h"
#include "pipe/pipe_service.h"
#include "pipe_test_support.h"
#include "service_fakes.h"
#include "xml/xml_message.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pontix {
namespace {

constexpr uint32_t kWait = 10000;
constexpr uint32_t kBuffer = 1 << 16;
constexpr const char* kSuccess = "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";
constexpr const char* kOneRecord = "<T8><Line><T9>C:\\a</T9><TA>D:\\t</TA></Line></T8>";

std::string Request(const std::string& command, const std::string& body = {}) {
    return "<ZEVMSG><NP_Cmd>" + command + "</NP_Cmd>" + body + "</ZEVMSG>";
}

class ServiceConcurrencyTest : public ::testing::Test, protected test::ServiceDoubles {
protected:
    void SetUp() override {
        remote.AddFolder("C:\\Docs");
        remote.AddFile("C:\\Docs\\a.txt", 10);
        service.Notifier().SetBusyWaitMs(2000);
        ASSERT_TRUE(service.Start());
        ASSERT_TRUE(service.Listener().WaitListening(kWait));
    }
    void TearDown() override {
        // Whatever a failed check left waiting ends, so that the service can stop.
        remote.ReleaseListings();
        link.hostsAbort = true;
        JoinClients();
        service.Stop();
    }

    // Sends a request over the service pipe as a client program would; "" when it was not
    // answered within the client's waits.
    std::string Send(const std::string& text) {
        PipeReply reply;
        if (!PipeTransact(pipeName, MarkedMessage(kServiceMarkerKind, text), &reply, kBuffer, kWait,
                          kWait))
            return {};
        return reply.Text();
    }
    // The same on a client thread of its own; the reply is there once the thread ended.
    void SendAside(const std::string& text, std::string& reply) {
        m_clients.emplace_back([this, text, &reply] { reply = Send(text); });
    }
    void JoinClients() {
        for (auto& client : m_clients)
            client.join();
        m_clients.clear();
    }
    // Whether a host operation holds the host-call lock (the explorer would wait).
    bool HostCallRuns() {
        if (!hostCalls.try_lock())
            return true;
        hostCalls.unlock();
        return false;
    }

    std::string pipeName = test::UniquePipeName("side");
    PipeService service{
        trace, link, registry, remote, copier, hostCalls, PipeParams{pipeName, kBuffer, kBuffer}};
    test::ClientPipe caller{trace, [](const std::string&) { return kSuccess; }};
    std::vector<std::thread> m_clients;
};

TEST_F(ServiceConcurrencyTest, StateRequestsAreAnsweredWhileAWalkIsInTheHost) {
    remote.HoldListings();
    std::string walk;
    SendAside(Request("NP_Cmd_Get_File_Tree_List", "<TG>C:\\Docs</TG>"), walk);
    ASSERT_TRUE(remote.WaitListingHeld(kWait));
    EXPECT_TRUE(HostCallRuns());

    struct Case {
        std::string request;
        std::string tag;
        std::string value;
    };
    const std::vector<Case> cases = {
        {Request("NP_Cmd_Check_For_Heartbeat"), "NP_Server_Is_Live", "Y"},
        {Request("NP_Cmd_Check_Connection_Status"), "NP_Connection_Application_On", "Y"},
        {Request("Cmd_Get_Tx_Rx_Count"), "Tag_Tx_Rx_Count", "0"},
        {Request("NP_Cmd_Show"), "T1", "NP_Exe_Result_Success"},
        {Request("NP_Cmd_Block_Pontix_Traffic"), "T1", "NP_Exe_Result_Success"},
        {Request("NP_Cmd_Resume_Pontix_Traffic"), "T1", "NP_Exe_Result_Success"},
        {Request("NP_Cmd_Register_Customer_Name_Pipe",
                 "<NP_Customer_Name_Pipe_Value>\\\\.\\pipe\\side</NP_Customer_Name_Pipe_Value>"),
         "T1", "NP_Exe_Result_Success"},
        // Nothing to cancel: the walk is no copy.
        {Request("NP_Cmd_User_Cancel_Operation"), "T2", "no copy is running"},
    };
    for (const Case& c : cases) {
        CXMLMsg reply;
        reply.Load(Send(c.request));
        EXPECT_EQ(reply.GetValue(c.tag), c.value) << c.request;
    }
    EXPECT_TRUE(walk.empty()) << "the walk ended while its listing was held";

    remote.ReleaseListings();
    JoinClients();
    CXMLMsg reply;
    reply.Load(walk);
    EXPECT_EQ(reply.GetValue("T1"), "NP_Exe_Result_Success") << walk;
    EXPECT_FALSE(HostCallRuns());
}

// A cancel reaches a copy that a client runs synchronously: the copy stops.
TEST_F(ServiceConcurrencyTest, ACancelStopsACopyThatAnotherClientWaitsFor) {
    platform::Event copying(platform::Event::Reset::Manual);
    copier.SetWhileCopying([&] {
        copying.Set();
        // The hosts poll the abort flag; this copy ends only by it (or the bound).
        for (int i = 0; i < 2000 && !link.hostsAbort.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    std::string copy;
    SendAside(Request("NP_Cmd_Local_To_Remote", kOneRecord), copy);
    ASSERT_EQ(copying.Wait(kWait), platform::WaitResult::Signalled);
    EXPECT_TRUE(HostCallRuns());

    EXPECT_EQ(Send(Request("NP_Cmd_User_Cancel_Operation")), kSuccess);
    JoinClients();
    EXPECT_TRUE(link.hostsAbort.load());
    EXPECT_EQ(copy, kSuccess);
}

// A download that sends its data to the client's pipe keeps doing so while another client
// asks for a download to disk; that one runs after it.
TEST_F(ServiceConcurrencyTest, APipeDownloadKeepsItsPipeWhileAnotherDownloadIsAskedFor) {
    platform::Event copying(platform::Event::Reset::Manual);
    platform::Event goOn(platform::Event::Reset::Manual);
    std::atomic<int> copies{0};
    std::atomic<bool> pipedToTheEnd{false};
    copier.SetWhileCopying([&] {
        if (++copies > 1)
            return;
        copying.Set();
        goOn.Wait(kWait);
        pipedToTheEnd = service.State().m_bPipelineSend.load();
    });
    std::string piped;
    SendAside(Request("NP_Cmd_Remote_to_Local_Pipe", kOneRecord), piped);
    ASSERT_EQ(copying.Wait(kWait), platform::WaitResult::Signalled);

    const std::string toDisk =
        Request("NP_Cmd_Remote_to_Local_Async",
                std::string(kOneRecord) + "<NP_Up_Notice_NamePipe_Name>" + caller.Name() +
                    "</NP_Up_Notice_NamePipe_Name><NP_CASID>s1</NP_CASID>");
    CXMLMsg reply;
    reply.Load(Send(toDisk));
    EXPECT_EQ(reply.GetValue("T1"), "NP_Exe_Result_Success");
    goOn.Set();
    JoinClients();
    service.Jobs().WaitJobs();
    EXPECT_EQ(piped, kSuccess);
    EXPECT_TRUE(pipedToTheEnd.load());
    EXPECT_EQ(copies.load(), 2);
    EXPECT_FALSE(service.State().m_bPipelineSend.load());
}

} // namespace
} // namespace pontix
