#pragma once

// The enable and check rules of every command of the main frame, in one place: the frame
// gathers the facts, this function decides. No widgets here.

#include "ui/explorer_panes.h"

#include <cstdint>
#include <functional>

namespace pontix::ui {

// What the rules read.
struct CommandFacts {
    bool m_engineInService = false; // a bridge engine is in service
    bool m_localHighSpeed = false;
    bool m_remoteHighSpeed = false;
    bool m_loggedIn = false; // the other PC is on line
    int m_peerMode = 3;      // 3 Windows peer; 16 and 32 other platforms
    std::uint16_t m_runningModuleId = 0;
    bool m_readOnly = false;     // this PC's files are read-only for the other PC
    bool m_transferBusy = false; // the transfer indicator (message 1025)
    bool m_remoteExplorerOpen = false;
    bool m_currentHostRemote = false; // the active window is the "Remote Host" one
    FocusedPane m_focus = FocusedPane::None;
    ListStyle m_listStyle = ListStyle::LargeIcons;
    bool m_clipboardHasList = false;   // Copy or Cut recorded a source list
    bool m_clipboardListEmpty = false; // ... and it holds no item
    bool m_networkProgramUsable = false;
    // A module command's own enable rule (ids 32810..32999); null: disabled.
    std::function<bool(int commandId)> m_moduleEnabled;
};

struct CommandState {
    bool m_enabled = true;
    bool m_checked = false;
    bool operator==(const CommandState&) const = default;
};

CommandState CommandRule(int commandId, const CommandFacts& facts);

} // namespace pontix::ui
