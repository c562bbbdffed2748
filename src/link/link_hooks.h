#pragma once

#include "app/mailbox.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pontix {

// The calls the link makes into the program around it and the subsystems above it (the
// kernels, the host model, the modules, the windows, the pipe notifications). A subsystem
// that is not there leaves its step out: every default does nothing.
class LinkHooks {
public:
    virtual ~LinkHooks() = default;

    // The bridge is gone: stop the link and close the program.
    virtual void CleanFunction() {}
    // Queues the login request carrying this PC's line name; true when it was queued.
    virtual bool QueueLogin(const std::string& /*lineName*/) { return false; }
    // Queues the logout request carrying this PC's line name; true when it was queued.
    virtual bool QueueLogout(const std::string& /*lineName*/) { return false; }
    // The login was queued: open the remote explorer.
    virtual void OnLoggedIn() {}
    // The other PC answered our login: requests to it can go now.
    virtual void OnLoginAnswered() {}
    // Empty the client and server kernels, the file writer and the file transmit kernel.
    virtual void EmptyKernels() {}
    // Completes the pending remote operation with the code (10 link lost, 12 the other PC
    // quit, 13 network mode).
    virtual void CompletePendingRemote(int /*code*/) {}
    virtual bool ProgressDialogOpen() { return false; }
    // The other PC went off line: modules, remote explorer, remembered paths, client notice.
    virtual void OnRemoteOffline() {}
    // A message for the modules ("SkarrowRemoteOffline", "SkarrowQuit"); true when a module
    // took it. Sent only while a module command runs.
    virtual bool ModuleCommandRunning() { return false; }
    virtual bool SendModules(const std::string& /*xml*/) { return false; }
    // The other PC switched to network mode (shown once per run).
    virtual void OnNetworkModeNotice() {}
    // The bridge asked for a resend: tell the client programs the connection is poor.
    virtual void NoticeBadConnection() {}
    // The engine went into service: load the modules and their menus.
    virtual void OnEngineInService() {}
    // A module asked for every module to be unloaded and loaded again, menus rebuilt.
    virtual void ReloadModules() {}
    // Have the server kernel send its drive list to the other PC.
    virtual void SendDriveList() {}
    // Refill the transmit queue with file frames while it holds fewer than `limit` frames;
    // the queue length afterwards, or nothing when no file is flowing.
    virtual std::optional<std::size_t> FillTxQueue(std::size_t /*limit*/) { return std::nullopt; }
    // A message of the main thread's mailbox after the program has handled its own part of
    // it: the explorer window's share (refreshes, lamps, showing and hiding the window).
    virtual void WindowMessage(const FrameMessage& /*message*/) {}
};

} // namespace pontix
