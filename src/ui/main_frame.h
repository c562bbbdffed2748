#pragma once

// The explorer's main window: the menus, the toolbar whose first buttons are the link's
// lamps, the status bar, and one child window per PC ("Local Host", "Remote Host"). Every
// command is an action keyed by its command id; one function applies all enable and check
// rules. The main thread's messages reach it after the program's own handling of them.

#include "app/mailbox.h"
#include "link/link_hooks.h"
#include "modules/dyn_menu.h"
#include "ui/child_frame.h"
#include "ui/command_rules.h"
#include "ui/front_end.h"
#include "ui/setup_dialog.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <map>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace pontix::ui {

class ModuleMenu;
class NetworkOptionDialog;

class CMainFrame : public QMainWindow, public LinkHooks {
    Q_OBJECT
public:
    // `makePanes` builds the panes of each child window; `closing` runs once when the
    // window closes, after the modules heard the quit text and before the logout.
    CMainFrame(FrontEndParts parts, PanesFactory makePanes, std::function<void()> closing);
    ~CMainFrame() override;

    // The action of a command id (null for an id the frame does not have).
    QAction* Action(int commandId) const;
    // Applies every enable and check rule.
    void UpdateCommands();
    // The facts the rules read, as they stand now.
    CommandFacts Facts() const;

    // Handles the mailbox's waiting messages; closes the window once the program was told
    // to close. The mailbox's wake calls it on the GUI thread.
    void PumpMailbox();

    // The main thread's messages (LinkHooks), on the GUI thread.
    void WindowMessage(const FrameMessage& message) override;

    CChildFrame* LocalExplorer() const { return m_local; }
    CChildFrame* RemoteExplorer() const { return m_remote; }
    CChildFrame* ActiveExplorer() const;
    ModuleMenu& Modules() { return *m_moduleMenu; }
    bool IsClosed() const { return m_closed; }

    // Shows the window maximised with the explorers tiled (client programs' "show").
    void ShowFrame();

signals:
    // The window has closed and the program may end.
    void FrameClosed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddAction(int commandId, const QString& text, const QList<QKeySequence>& keys = {});
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void PlaceModuleMenu();

    void OpenRemoteExplorer();
    void CloseRemoteExplorer();
    // Opens or closes the remote window as the link now stands.
    void FollowLink();
    void TileHorizontally();

    ExplorerPanes* FocusedPanes() const;
    void Copy(bool cut);
    void Paste();
    void Delete();
    void ListCommand(const std::function<void(ExplorerPanes&)>& command);
    void SetListStyle(ListStyle style);
    void ShowSetup();
    void ShowNetworkOption();
    void ShowMessage(QMessageBox::Icon icon, const QString& text,
                     const QString& title = QStringLiteral("Arvelle"));
    void ShowAbout();
    void ShowSystemError(std::uint32_t code);
    void ChooseModuleCommand(std::uint32_t commandId);
    void ReadNetworkProgram();
    void CloseProgram();
    QString Text(unsigned id) const;

    FrontEndParts m_parts;
    PanesFactory m_makePanes;
    std::function<void()> m_beforeLogout;

    QMdiArea* m_mdi;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_helpMenu = nullptr;
    std::map<int, QAction*> m_actions;
    ModuleMenu* m_moduleMenu = nullptr;
    QAction* m_moduleMenuAction = nullptr;
    CChildFrame* m_local = nullptr;
    CChildFrame* m_remote = nullptr;
    bool m_currentHostRemote = false;
    bool m_transferBusy = false;
    bool m_networkProgramUsable = false;
    bool m_closingNow = false;
    bool m_closed = false;
    QPointer<QMessageBox> m_deleteQuestion;
    QPointer<SetupDialog> m_setup;
    QPointer<NetworkOptionDialog> m_networkOption;
};

} // namespace pontix::ui
