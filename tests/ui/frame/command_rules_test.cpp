#include "ui/command_ids.h"
#include "ui/command_rules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pontix::ui {
namespace {

using namespace command;

// The link as the lamps and the link-bound commands see it.
struct LinkCase {
    const char* name;
    bool engine, localHigh, loggedIn, remoteHigh;
    int peerMode;
    std::uint16_t runningModule;
    // Expected: which lamp is lit, and 32806 (a Windows peer with no module command running).
    bool localFull, localHighLamp, remoteFull, remoteHighLamp, windowsPeerIdle;
};

const LinkCase kLinkCases[] = {
    {"no bridge", false, false, false, false, 3, 0, false, false, false, false, false},
    {"bridge, full speed, nobody there", true, false, false, false, 3, 0, true, false, false, false,
     false},
    {"bridge, high speed, nobody there", true, true, false, false, 3, 0, false, true, false, false,
     false},
    {"on line, both high speed", true, true, true, true, 3, 0, false, true, false, true, true},
    {"on line, other side full speed", true, true, true, false, 3, 0, false, true, true, false,
     true},
    {"on line with a peer of another platform", true, false, true, false, 16, 0, true, false, true,
     false, false},
    {"on line while a module command runs", true, false, true, false, 3, 0x1001, true, false, true,
     false, false},
};

TEST(CommandRules, LampsAndLinkCommandsFollowTheLink) {
    for (const LinkCase& c : kLinkCases) {
        CommandFacts facts;
        facts.m_engineInService = c.engine;
        facts.m_localHighSpeed = c.localHigh;
        facts.m_loggedIn = c.loggedIn;
        facts.m_remoteHighSpeed = c.remoteHigh;
        facts.m_peerMode = c.peerMode;
        facts.m_runningModuleId = c.runningModule;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandRule(kLampLocalFull, facts).m_enabled, c.localFull);
        EXPECT_EQ(CommandRule(kLampLocalHigh, facts).m_enabled, c.localHighLamp);
        EXPECT_EQ(CommandRule(kLampRemoteFull, facts).m_enabled, c.remoteFull);
        EXPECT_EQ(CommandRule(kLampRemoteHigh, facts).m_enabled, c.remoteHighLamp);
        EXPECT_EQ(CommandRule(kReserved806, facts).m_enabled, c.windowsPeerIdle);
        EXPECT_EQ(CommandRule(kReserved808, facts).m_enabled, c.windowsPeerIdle);
    }
}

// Focus, the active window and the clipboard.
struct FocusCase {
    const char* name;
    FocusedPane focus;
    bool remoteActive, remoteOpen, clipboardList, clipboardEmpty;
    ListStyle style;
    bool cut, paste, views, openRemote;
    int checkedView;
};

const FocusCase kFocusCases[] = {
    {"nothing focused", FocusedPane::None, false, false, false, false, ListStyle::LargeIcons, true,
     true, false, true, 32801},
    {"local list, details", FocusedPane::List, false, true, false, false, ListStyle::Details, true,
     true, true, false, 32804},
    {"remote tree: no cut", FocusedPane::Tree, true, true, false, false, ListStyle::List, false,
     true, true, false, 32803},
    {"copied nothing: no paste", FocusedPane::List, false, true, true, true, ListStyle::SmallIcons,
     true, false, true, false, 32802},
    {"copied items: paste", FocusedPane::Tree, false, true, true, false, ListStyle::LargeIcons,
     true, true, true, false, 32801},
};

TEST(CommandRules, EditAndViewCommandsFollowFocusAndClipboard) {
    for (const FocusCase& c : kFocusCases) {
        CommandFacts facts;
        facts.m_focus = c.focus;
        facts.m_currentHostRemote = c.remoteActive;
        facts.m_remoteExplorerOpen = c.remoteOpen;
        facts.m_clipboardHasList = c.clipboardList;
        facts.m_clipboardListEmpty = c.clipboardEmpty;
        facts.m_listStyle = c.style;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandRule(kCut, facts).m_enabled, c.cut);
        EXPECT_EQ(CommandRule(kPaste, facts).m_enabled, c.paste);
        EXPECT_EQ(CommandRule(kOpenRemote, facts).m_enabled, c.openRemote);
        for (int id : {kCopy, kDelete, kRename, kMakeDirectory, kOpen, kRefresh, kSetup})
            EXPECT_TRUE(CommandRule(id, facts).m_enabled) << id;
        for (int id : {kLargeIcons, kSmallIcons, kList, kDetails}) {
            EXPECT_EQ(CommandRule(id, facts).m_enabled, c.views) << id;
            EXPECT_EQ(CommandRule(id, facts).m_checked, id == c.checkedView) << id;
        }
    }
}

TEST(CommandRules, LampsOfReadOnlyAndTransferAndModuleCommands) {
    CommandFacts facts;
    EXPECT_FALSE(CommandRule(kLampReadOnly, facts).m_enabled);
    EXPECT_FALSE(CommandRule(kLampTransfer, facts).m_enabled);
    EXPECT_FALSE(CommandRule(kFirstModule, facts).m_enabled);
    facts.m_readOnly = true;
    facts.m_transferBusy = true;
    std::vector<int> asked;
    facts.m_moduleEnabled = [&](int id) {
        asked.push_back(id);
        return id == kFirstModule;
    };
    EXPECT_TRUE(CommandRule(kLampReadOnly, facts).m_enabled);
    EXPECT_TRUE(CommandRule(kLampTransfer, facts).m_enabled);
    EXPECT_TRUE(CommandRule(kFirstModule, facts).m_enabled);
    EXPECT_FALSE(CommandRule(kFirstModule + 1, facts).m_enabled);
    EXPECT_EQ(asked, (std::vector<int>{kFirstModule, kFirstModule + 1}));
}

} // namespace
} // namespace pontix::ui
