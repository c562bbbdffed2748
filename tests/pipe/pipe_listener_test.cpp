#include "pipe/pipe_client.h"
#include "pipe/pipe_listener.h"
#include "pipe/pipe_marker.h"
#include "pipe/pipe_name.h"
#include "pipe_test_support.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/unix_socket.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pontix {
namespace {

constexpr uint32_t kWait = 10000;

// Runs a listen loop that answers "ok:" and the request on a thread of its own.
class LoopRunner {
public:
    LoopRunner(PipeListener& listener, const std::string& name) : m_listener(listener) {
        m_thread = std::thread([this, name] {
            m_listener.ListenPipeClient(
                name, 1024, 1024,
                [this](PipeConnection& connection) {
                    m_haveRequest = connection.ReadRequest(m_request);
                    return true;
                },
                [this](PipeConnection& connection) {
                    if (m_haveRequest)
                        connection.WriteReply("ok:" + m_request, 1024);
                    return true;
                });
        });
    }
    ~LoopRunner() {
        m_listener.Stop();
        m_thread.join();
    }

private:
    PipeListener& m_listener;
    std::thread m_thread;
    std::string m_request;
    bool m_haveRequest = false;
};

TEST(PipeListener, WithoutARequestHandlerNothingListens) {
    Trace trace;
    PipeListener listener(trace);
    EXPECT_EQ(listener.ListenPipeClient(test::UniquePipeName("none"), 10, 10, {}, {}), 0);
    EXPECT_FALSE(listener.IsListening());
}

TEST(PipeListener, GoesOnAfterFailedAccepts) {
    Trace trace;
    trace.SetSwitch(TraceChannel::Pipe, true);
    // A few passing failures; and a socket that breaks, which the loop replaces.
    enum class Fault { Transient, BrokenSocket };
    for (Fault fault : {Fault::Transient, Fault::BrokenSocket}) {
        std::atomic<int> calls{0};
        platform::Event faultsDone(platform::Event::Reset::Manual);
        PipeListener listener(trace,
                              [&](platform::UnixSocket& listening, int timeoutMs, uint32_t& error) {
                                  const int call = ++calls;
                                  if (fault == Fault::Transient && call <= 2) {
                                      error = 24; // as for a process out of descriptors
                                      return platform::UnixSocket();
                                  }
                                  if (fault == Fault::BrokenSocket && call == 1) {
                                      listening.Close();
                                      error = 6;
                                      return platform::UnixSocket();
                                  }
                                  if (listening.Valid())
                                      faultsDone.Set();
                                  return listening.Accept(timeoutMs, error);
                              });
        const std::string name = test::UniquePipeName("accept");
        LoopRunner runner(listener, name);
        ASSERT_TRUE(faultsDone.Wait(kWait) == platform::WaitResult::Signalled);
        PipeReply reply;
        ASSERT_TRUE(PipeTransact(name, "hello", &reply, 1024));
        EXPECT_EQ(reply.content, "ok:hello");
        EXPECT_EQ(reply.size, 1024u);
    }
}

TEST(PipeListener, ClientThatNeverSendsHoldsTheOthersOnlyUntilItsTimeOut) {
    Trace trace;
    PipeListener listener(trace);
    listener.SetIoTimeoutMs(100);
    const std::string name = test::UniquePipeName("stall");
    LoopRunner runner(listener, name);
    ASSERT_TRUE(listener.WaitListening(kWait));
    const auto path = PipeSocketPath(name);
    ASSERT_TRUE(path);
    uint32_t error = 0;
    platform::UnixSocket stalled = platform::UnixSocket::Connect(*path, error);
    ASSERT_TRUE(stalled.Valid());
    SocketPipeStream stream(stalled);
    PipeGreeting greeting;
    ASSERT_EQ(ReadGreeting(stream, greeting, static_cast<int>(kWait)), FrameResult::Ok);
    // Half a request header, then nothing.
    ASSERT_EQ(stream.Write("\x05\x00", 2, 1000), PipeStream::Io::Ok);

    PipeReply reply;
    ASSERT_TRUE(PipeTransact(name, "next", &reply, 1024));
    EXPECT_EQ(reply.content, "ok:next");
    // The stalled client got no reply.
    EXPECT_NE(ReadReply(stream, 1024, reply, static_cast<int>(kWait)), FrameResult::Ok);
}

TEST(PipeListener, StopWakesALoopWaitingForAClient) {
    Trace trace;
    PipeListener listener(trace);
    const std::string name = test::UniquePipeName("stop");
    {
        LoopRunner runner(listener, name);
        ASSERT_TRUE(listener.WaitListening(kWait));
    } // the runner stops and joins the loop
    EXPECT_FALSE(listener.IsListening());
    PipeReply reply;
    EXPECT_FALSE(PipeTransact(name, "late", &reply, 1024));
}

// With two connections two clients are inside their handlers together; a third waits, as
// for a busy pipe, until one of them is done.
TEST(PipeListener, ServesAsManyClientsAtOnceAsItHasConnections) {
    Trace trace;
    PipeListener listener(trace, {}, 2);
    const std::string name = test::UniquePipeName("two");
    std::mutex lock;
    std::condition_variable changed;
    int inside = 0;
    bool release = false;
    platform::Event bothInside(platform::Event::Reset::Manual);
    std::thread loop([&] {
        listener.ListenPipeClient(
            name, 1024, 1024,
            [&](PipeConnection& connection) {
                std::string request;
                if (!connection.ReadRequest(request))
                    return true;
                std::unique_lock<std::mutex> held(lock);
                if (++inside == 2)
                    bothInside.Set();
                changed.wait(held, [&] { return release; });
                --inside;
                connection.HoldReply("ok:" + request, 1024);
                return true;
            },
            [](PipeConnection& connection) {
                connection.WriteHeldReply();
                return true;
            });
    });
    ASSERT_TRUE(listener.WaitListening(kWait));
    auto releaseAll = [&] {
        std::lock_guard<std::mutex> held(lock);
        release = true;
        changed.notify_all();
    };

    std::vector<std::thread> clients;
    std::vector<PipeReply> replies(2);
    for (int i = 0; i < 2; ++i)
        clients.emplace_back([&, i] {
            EXPECT_TRUE(PipeTransact(name, "client" + std::to_string(i), &replies[i], 1024));
        });
    EXPECT_EQ(bothInside.Wait(kWait), platform::WaitResult::Signalled);
    PipeReply reply;
    EXPECT_FALSE(PipeTransact(name, "third", &reply, 1024, 200));
    EXPECT_EQ(platform::LastError(), platform::win32::kSemTimeout);

    releaseAll();
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(replies[0].content, "ok:client0");
    EXPECT_EQ(replies[1].content, "ok:client1");
    ASSERT_TRUE(PipeTransact(name, "third", &reply, 1024));
    EXPECT_EQ(reply.content, "ok:third");
    listener.Stop();
    loop.join();
}

// Runs inside a child started as another user by the test below: connects to the socket it
// is given and passes when the listener refuses it.
TEST(PipePeerHelper, DISABLED_ConnectAsAnotherUser) {
    const auto path = platform::GetNonEmptyEnv("PONTIX_PIPE_PEER_SOCKET");
    ASSERT_TRUE(path);
    uint32_t error = 0;
    platform::UnixSocket socket = platform::UnixSocket::Connect(*path, error);
    ASSERT_TRUE(socket.Valid()) << "error " << error;
    SocketPipeStream stream(socket);
    PipeGreeting greeting;
    ASSERT_EQ(ReadGreeting(stream, greeting, static_cast<int>(kWait)), FrameResult::Ok);
    EXPECT_EQ(greeting.status, kGreetingRefused);
    // Whatever it sends now is not served.
    WriteRequest(stream, MarkedMessage(kServiceMarkerKind, "<ZEVMSG/>"), 1000);
    PipeReply reply;
    EXPECT_NE(ReadReply(stream, 1024, reply, static_cast<int>(kWait)), FrameResult::Ok);
}

TEST(PipeListener, RefusesAProgramOfAnotherUser) {
    const auto folder = platform::RuntimeSubfolder("pipe");
    ASSERT_TRUE(folder);
    const auto ownUid = ProcessUserId(*folder);
    ASSERT_TRUE(ownUid);
    if (*ownUid != 0)
        GTEST_SKIP() << "only root can start a client as another user here";
    const std::string self = platform::ProgramPath();
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
    auto run = [&](std::vector<std::string> argv) -> std::optional<int> {
        auto process = platform::Process::Start(argv);
        if (!process || !process->Wait(60000))
            return std::nullopt;
        return process->ExitCode();
    };
    std::vector<std::string> probe = asNobody;
    probe.insert(probe.end(), {self, "--gtest_list_tests"});
    if (run(probe) != 0)
        GTEST_SKIP() << "cannot run this test program as user nobody (setpriv missing?)";

    Trace trace;
    PipeListener listener(trace);
    test::RecordingService service;
    const std::string name = test::UniquePipeName("peer");
    LoopRunner runner(listener, name);
    ASSERT_TRUE(listener.WaitListening(kWait));
    const auto path = PipeSocketPath(name);
    ASSERT_TRUE(path);

    // Open the way to the socket, so that only the listener's own check stands between.
    namespace fs = std::filesystem;
    const fs::path socketPath(*path);
    const fs::path scratch = test::ScratchRoot();
    for (fs::path dir = scratch.parent_path(); dir != dir.root_path(); dir = dir.parent_path())
        if ((fs::status(dir).permissions() & fs::perms::others_exec) == fs::perms::none)
            GTEST_SKIP() << dir << " is closed to other users";
    for (fs::path dir = socketPath.parent_path(); dir != scratch.parent_path();
         dir = dir.parent_path())
        fs::permissions(dir, fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(socketPath, fs::perms::others_read | fs::perms::others_write,
                    fs::perm_options::add);

    std::vector<std::string> child = {"env", "PONTIX_PIPE_PEER_SOCKET=" + *path};
    child.insert(child.end(), asNobody.begin(), asNobody.end());
    child.insert(child.end(), {self, "--gtest_also_run_disabled_tests",
                               "--gtest_filter=PipePeerHelper.DISABLED_ConnectAsAnotherUser"});
    EXPECT_EQ(run(child), 0);
    // The folders go back to private on their next use.
    ASSERT_TRUE(platform::RuntimeSubfolder("pipe"));

    // The listener still serves its own user.
    PipeReply reply;
    ASSERT_TRUE(PipeTransact(name, "mine", &reply, 1024));
    EXPECT_EQ(reply.content, "ok:mine");
}

} // namespace
} // namespace pontix
