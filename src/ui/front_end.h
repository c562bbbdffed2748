#pragma once

// The windowed front end as the program sees it: no Qt here, so that the program's start-up
// code stays free of it. The front end runs the explorer window on the calling thread (the
// main thread, whose mailbox it drains from its event loop) until the program closes.

#include "hosts/remote_host.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace pontix {
class ClipboardState;
class HostSharedState;
class LanguageTexts;
class LinkHooks;
class MainThreadMailbox;
class ModuleService;
class RegistryAccess;
class Trace;
class UserSettings;
struct LinkState;
namespace platform {
class FileSystem;
class SmbClient;
} // namespace platform
} // namespace pontix

namespace pontix::ui {

// What the explorer window works with; everything outlives the window.
struct FrontEndParts {
    Trace& m_trace;
    MainThreadMailbox& m_mailbox;
    LinkState& m_link;
    ModuleService& m_modules;
    UserSettings& m_settings;
    LanguageTexts& m_texts;
    RegistryAccess& m_registry;
    const platform::FileSystem& m_files;
    HostSharedState& m_hostShared;
    ClipboardState& m_clipboard;
    // The client kernel, link state and transfer ids the window's remote host uses.
    RemoteHostLink m_remoteLink;
    // Handles the mailbox's waiting messages; false once the program was told to close.
    std::function<bool(std::chrono::milliseconds)> m_pumpMessages;
    // Logs this PC out at the other PC (the last step of closing the window).
    std::function<void()> m_doLogout;
    // This PC's files become read-only (or writable) for the other PC, stored at once.
    std::function<void(bool)> m_setReadOnly;
    // Hands the window the main thread's messages after the program's own handling; null
    // detaches it again.
    std::function<void(LinkHooks*)> m_attachWindow;
    // The other PC's special folders as it reported them (desktop, documents, ...).
    std::function<std::map<std::uint32_t, std::u16string>()> m_remoteSpecialFolders;
    // The network neighbourhood's library; null when there is none.
    platform::SmbClient* m_smb = nullptr;
};

// Whether a windowing system can be reached: a display, a Wayland display or an explicit Qt
// platform (such as "offscreen") is set.
bool DisplayAvailable();

struct FrontEndOptions {
    // Show the window at once, else it stays hidden until a client program asks for it.
    bool m_show = false;
    // When set: a PNG of the main window is saved there once both explorers are open.
    std::string m_screenshot;
};

// Runs the window until the program closes; returns once the window has closed.
void RunFrontEnd(FrontEndParts parts, const FrontEndOptions& options, int argc, char** argv);

} // namespace pontix::ui
