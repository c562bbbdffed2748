#include "app/frame_messages.h"
#include "app/mailbox.h"
#include "app/trace.h"
#include "link/link_transport.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pontix {
namespace {

class NoBridges : public BridgeProvider {
public:
    std::vector<char> ScanBridges() override { return {}; }
    std::uint32_t LogicalDriveMask() override { return 0; }
    std::unique_ptr<LinkEngine> TakeIntoService(char, bool&) override { return nullptr; }
};

class CountingHooks : public LinkHooks {
public:
    bool QueueLogin(const std::string& name) override {
        ++logins;
        lastLineName = name;
        return loginQueues;
    }
    void OnRemoteOffline() override { ++offline; }
    void OnNetworkModeNotice() override { ++networkNotices; }
    void CleanFunction() override { ++cleans; }
    bool loginQueues = true;
    int logins = 0, offline = 0, networkNotices = 0, cleans = 0;
    std::string lastLineName;
};

// The main thread's handling of link events, on the test thread.
class LinkEvents : public ::testing::Test {
protected:
    LinkEvents() : link(trace, mailbox, provider, hooks, 0) {
        mailbox.Bind([this](const FrameMessage& m) {
            messages.push_back(m);
            return std::intptr_t{0};
        });
        link.SetLineName("TXLIN2");
    }
    bool Closed() {
        mailbox.Pump(std::chrono::milliseconds(0));
        for (const auto& m : messages) {
            if (m.id == frame_message::kClose)
                return true;
        }
        return false;
    }

    Trace trace;
    MainThreadMailbox mailbox;
    NoBridges provider;
    CountingHooks hooks;
    LinkTransport link;
    std::vector<FrameMessage> messages;
};

TEST_F(LinkEvents, AWorkingLinkLogsInWithTheOwnLineName) {
    link.HandleLinkEvent(0xFF02);
    EXPECT_EQ(hooks.logins, 1);
    EXPECT_EQ(hooks.lastLineName, "TXLIN2");
    EXPECT_EQ(link.State().m_fRemoteAppOn.load(), 1);
    EXPECT_EQ(link.State().connected.load(), 1);
    link.HandleLinkEvent(0xFF01);
    EXPECT_EQ(hooks.logins, 1); // logged in already
}

TEST_F(LinkEvents, AWorkingCodeThatCouldNotLogInIsTriedAgainWhenItRepeats) {
    link.State().peerPresent = 0;
    link.HandleLinkEvent(0);
    EXPECT_EQ(hooks.logins, 0);
    link.State().peerPresent = 1;
    link.HandleLinkEvent(0);
    EXPECT_EQ(hooks.logins, 1);
    EXPECT_EQ(link.State().m_fRemoteAppOn.load(), 1);
}

TEST_F(LinkEvents, OtherCodesAreActedOnOnlyWhenTheyChange) {
    link.HandleLinkEvent(0);
    link.HandleLinkEvent(0xFF00);
    EXPECT_EQ(hooks.offline, 1);
    EXPECT_EQ(link.State().m_fRemoteAppOn.load(), 0);
    link.State().m_fRemoteAppOn = 1;
    link.HandleLinkEvent(0xFF00); // the same code again: only remembered
    EXPECT_EQ(hooks.offline, 1);
    EXPECT_EQ(link.State().m_fRemoteAppOn.load(), 1);
}

TEST_F(LinkEvents, LinkDownEmptiesTheQueuesAndResetsThePeerMode) {
    link.HandleLinkEvent(0);
    link.State().peerMode = 16;
    link.State().remoteHighSpeed = true;
    const std::uint8_t message[3] = {0x10, 1, 2};
    link.Queues().PutTxData(message, sizeof message, true);
    link.HandleLinkEvent(10);
    EXPECT_EQ(link.Queues().m_lstTxData.Size(), 0u);
    EXPECT_EQ(link.State().peerMode.load(), 3);
    EXPECT_FALSE(link.State().remoteHighSpeed.load());
    EXPECT_EQ(link.State().connected.load(), 0);
    EXPECT_FALSE(Closed());
}

TEST_F(LinkEvents, TheOtherPCQuittingClosesTheProgram) {
    link.HandleLinkEvent(0);
    link.HandleLinkEvent(2);
    EXPECT_EQ(hooks.offline, 1);
    EXPECT_TRUE(Closed());
}

TEST_F(LinkEvents, NetworkModeIsNoticedOncePerRun) {
    link.HandleLinkEvent(0xFF06);
    link.HandleLinkEvent(0);
    link.HandleLinkEvent(15);
    EXPECT_EQ(hooks.networkNotices, 1);
    EXPECT_EQ(link.State().m_fRemoteAppOn.load(), 0);
}

TEST_F(LinkEvents, ADeviceCheckWithoutABridgeClosesTheProgram) {
    link.State().startupComplete = true;
    link.DeviceCheck();
    EXPECT_EQ(hooks.cleans, 1);
}

} // namespace
} // namespace pontix
