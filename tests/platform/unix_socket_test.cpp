#include "platform/process.h"
#include "platform/unix_socket.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace pontix::platform {
namespace {

using Io = UnixSocket::Io;

struct ConnectedPair {
    UnixSocket listener, client, server;
};

ConnectedPair Connect(const std::string& path) {
    ConnectedPair pair;
    uint32_t error = 0;
    pair.listener = UnixSocket::Listen(path, error);
    EXPECT_EQ(error, 0u);
    pair.client = UnixSocket::Connect(path, error);
    EXPECT_EQ(error, 0u);
    pair.server = pair.listener.Accept(5000, error);
    EXPECT_TRUE(pair.server.Valid());
    return pair;
}

TEST(UnixSocket, MovesLargeBlocksBothWaysExactly) {
    test::ScratchDir dir("sock");
    auto pair = Connect((dir / "a.sock").string());
    std::vector<uint8_t> sent(3 * 65536 + 17);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<uint8_t>(i * 7);
    std::thread writer(
        [&] { EXPECT_EQ(pair.client.WriteExact(sent.data(), sent.size(), 5000), Io::Ok); });
    std::vector<uint8_t> got(sent.size());
    EXPECT_EQ(pair.server.ReadExact(got.data(), got.size(), 5000), Io::Ok);
    writer.join();
    EXPECT_EQ(got, sent);
    EXPECT_EQ(pair.server.WriteExact("ok", 2, 1000), Io::Ok);
    char back[2];
    EXPECT_EQ(pair.client.ReadExact(back, 2, 1000), Io::Ok);
    EXPECT_EQ(std::string(back, 2), "ok");
}

TEST(UnixSocket, ReadTimesOutAndReportsPeerClose) {
    test::ScratchDir dir("sock");
    auto pair = Connect((dir / "b.sock").string());
    char byte;
    EXPECT_EQ(pair.server.ReadExact(&byte, 1, 20), Io::Timeout);
    EXPECT_EQ(pair.server.LastError(), 121u);
    EXPECT_EQ(pair.client.WriteExact("x", 1, 100), Io::Ok);
    pair.client.Close();
    char two[2];
    EXPECT_EQ(pair.server.ReadExact(two, 2, 1000), Io::Closed);
}

TEST(UnixSocket, ConnectWithoutListenerFailsWithNotFound) {
    test::ScratchDir dir("sock");
    uint32_t error = 0;
    UnixSocket socket = UnixSocket::Connect((dir / "none.sock").string(), error);
    EXPECT_FALSE(socket.Valid());
    EXPECT_EQ(error, 2u);
    socket = UnixSocket::Connect(std::string(200, 'x'), error);
    EXPECT_EQ(error, 206u);
}

TEST(UnixSocket, ListenReplacesStaleSocketFile) {
    test::ScratchDir dir("sock");
    const std::string path = (dir / "stale.sock").string();
    uint32_t error = 0;
    { UnixSocket first = UnixSocket::Listen(path, error); }
    UnixSocket second = UnixSocket::Listen(path, error);
    EXPECT_TRUE(second.Valid());
    EXPECT_EQ(error, 0u);
}

TEST(UnixSocket, AcceptTimesOutAndShutdownWakesBlockedReader) {
    test::ScratchDir dir("sock");
    auto pair = Connect((dir / "c.sock").string());
    uint32_t error = 0;
    UnixSocket none = pair.listener.Accept(10, error);
    EXPECT_FALSE(none.Valid());
    EXPECT_EQ(error, 121u);

    std::thread reader([&] {
        char byte;
        EXPECT_NE(pair.server.ReadExact(&byte, 1, -1), Io::Ok);
    });
    pair.server.Shutdown();
    reader.join();
}

TEST(UnixSocket, PeerCredentialsNameOurOwnUser) {
    test::ScratchDir dir("sock");
    auto pair = Connect((dir / "d.sock").string());
    auto uid = pair.server.PeerUid();
    ASSERT_TRUE(uid.has_value());
    EXPECT_EQ(*uid, CurrentUserId());
}

} // namespace
} // namespace pontix::platform
