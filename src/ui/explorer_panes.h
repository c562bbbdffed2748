#pragma once

// What the main frame asks of one explorer window: its folder tree on the left and its file
// list on the right, over the host of one PC. The frame owns the commands (actions, keys,
// enable rules); the panes carry them out on whichever of the two has the keyboard focus.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QWidget;

namespace pontix {
class CBaseHost;
class ClipboardState;
class CopyDriver;
class DeleteDriver;
class HostSharedState;
class LanguageTexts;
class Trace;
class UserSettings;
} // namespace pontix

namespace pontix::ui {

class ExplorerWindows;
class HostWorker;

// The file list's view styles, named by the frame's command ids.
enum class ListStyle { LargeIcons = 32801, SmallIcons = 32802, List = 32803, Details = 32804 };

// Which pane of a window has the keyboard focus.
enum class FocusedPane { None, Tree, List };

// What one window's panes work with. Everything outlives the panes.
struct ExplorerPanesParts {
    bool m_remote = false; // the "RemoteHost" window (else "LocalHost")
    CBaseHost& m_host;     // this window's PC; called only on the worker
    HostWorker& m_worker;  // runs every host call off the GUI thread, one at a time
    ClipboardState& m_clipboard;
    HostSharedState& m_shared;
    CopyDriver& m_copyDriver; // paste and drop; runs on the worker
    DeleteDriver& m_deleteDriver;
    ExplorerWindows& m_windows; // every window of this instance, this one included
    LanguageTexts& m_texts;     // the string table with the language file's overrides
    Trace& m_trace;
    // The last folder shown: a new local tree opens it, every shown folder becomes it.
    UserSettings& m_settings;
    // The frame's action for a command id (context menus show the same actions).
    std::function<QAction*(int commandId)> m_action;
    // Called on the GUI thread whenever the focus, the selection or the shown folder changed,
    // so that the frame applies its enable rules again.
    std::function<void()> m_stateChanged;
    // Opens a file of this PC with the desktop's default program (xdg-open).
    std::function<bool(const std::string& nativeOrWindowsPath)> m_openFile;
    // The other PC's special folders as it named them (ids kFolderDesktop, kFolderDocuments,
    // ...); read by the remote window when it builds its tree (message 4026).
    std::function<std::map<std::uint32_t, std::u16string>()> m_remoteSpecialFolders;
};

class ExplorerPanes {
public:
    virtual ~ExplorerPanes() = default;

    virtual QWidget* Tree() = 0;
    virtual QWidget* List() = 0;
    virtual bool IsRemote() const = 0;
    virtual FocusedPane Focus() const = 0;

    // The frame's edit commands; refusals and errors are shown by the panes.
    virtual void CopySelection(bool cut) = 0;
    virtual void Paste() = 0;
    // The frame has asked "Are you sure you want to delete the selection?" and got Yes.
    virtual void DeleteSelection() = 0;
    virtual void Rename() = 0;
    virtual void MakeDirectory() = 0;
    virtual void Open() = 0;
    virtual void Refresh() = 0;
    virtual void SetListStyle(ListStyle style) = 0;
    virtual ListStyle CurrentListStyle() const = 0;
    // Whether the focused pane holds something that Copy, Delete, Paste can act on.
    virtual bool HasSelection() const = 0;

    // A drive of this PC changed (messages 4031 and 4032).
    virtual void DriveRefresh(char letter) = 0;
    // The other PC's drive list or special folders changed (message 4026; remote window).
    virtual void RemoteTreeRefresh() = 0;
    // A paste, drop, delete or open is running in this window.
    virtual bool Busy() const = 0;
};

std::unique_ptr<ExplorerPanes> MakeExplorerPanes(ExplorerPanesParts parts, QWidget* parent);

} // namespace pontix::ui
