#include "ui/command_rules.h"

#include "ui/command_ids.h"

namespace pontix::ui {

namespace {

bool WindowsPeerIdle(const CommandFacts& facts) {
    return facts.m_loggedIn && facts.m_peerMode != 16 && facts.m_peerMode != 32 &&
           facts.m_runningModuleId == 0;
}

} // namespace

CommandState CommandRule(int commandId, const CommandFacts& facts) {
    using namespace command;
    switch (commandId) {
    case kOpenRemote:
        return {!facts.m_remoteExplorerOpen, false};
    case kCut:
        return {!facts.m_currentHostRemote, false};
    case kPaste:
        return {!facts.m_clipboardHasList || !facts.m_clipboardListEmpty, false};
    case kLargeIcons:
    case kSmallIcons:
    case kList:
    case kDetails:
        return {facts.m_focus != FocusedPane::None,
                static_cast<int>(facts.m_listStyle) == commandId};
    case kLampLocalFull:
        return {facts.m_engineInService && !facts.m_localHighSpeed, false};
    case kLampLocalHigh:
        return {facts.m_engineInService && facts.m_localHighSpeed, false};
    case kLampRemoteFull:
        return {facts.m_loggedIn && !facts.m_remoteHighSpeed, false};
    case kLampRemoteHigh:
        return {facts.m_loggedIn && facts.m_remoteHighSpeed, false};
    case kLampReadOnly:
        return {facts.m_readOnly, false};
    case kLampTransfer:
        return {facts.m_transferBusy, false};
    case kReserved806:
    case kReserved808:
        return {WindowsPeerIdle(facts), false};
    case kReserved805:
    case kReserved807:
        return {false, false};
    case kNetworkMode:
        return {facts.m_networkProgramUsable, false};
    default:
        break;
    }
    if (commandId >= kFirstModule && commandId <= kLastModule)
        return {facts.m_moduleEnabled && facts.m_moduleEnabled(commandId), false};
    return {true, false};
}

} // namespace pontix::ui
