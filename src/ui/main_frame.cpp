#include "ui/main_frame.h"

#include "app/frame_messages.h"
#include "app/language_texts.h"
#include "app/trace.h"
#include "app/user_settings.h"
#include "hosts/clipboard_state.h"
#include "link/link_state.h"
#include "modules/module_service.h"
#include "platform/win32_error.h"
#include "ui/command_ids.h"
#include "ui/module_menu.h"
#include "ui/network_option_dialog.h"
#include "ui/setup_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace pontix::ui {

namespace {

using namespace command;

// Window messages of the worker threads that the window handles.
constexpr std::uint32_t kRemotePathChanged = 4024;
constexpr std::uint32_t kSystemError = 4028;
constexpr std::uint32_t kLocalDriveChanged = 4031;
constexpr std::uint32_t kRemoteDriveChanged = 4032;
constexpr std::uint32_t kReleaseModules = 4033;
constexpr std::uint32_t kNetworkModeRequest = 4035;
constexpr std::uint32_t kNetworkProgramChanged = 4036;

// How long the modules get to take the quit text before they are unloaded.
constexpr std::uint32_t kModuleQuitWaitMs = 500;
// The network-mode program runs on this system only from this build (third number) on.
constexpr std::uint16_t kNetworkProgramMinBuild = 564;

// A lamp: a round light, lit when its action is enabled (the style greys a disabled one).
QIcon Lamp(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

} // namespace

CMainFrame::CMainFrame(FrontEndParts parts, PanesFactory makePanes, std::function<void()> closing)
    : m_parts(std::move(parts)), m_makePanes(std::move(makePanes)),
      m_beforeLogout(std::move(closing)), m_mdi(new QMdiArea(this)) {
    setObjectName("mainFrame");
    setWindowTitle(QStringLiteral("Arvelle"));
    m_mdi->setObjectName("mdiArea");
    setCentralWidget(m_mdi);
    m_moduleMenu = new ModuleMenu(
        m_parts.m_modules.Menu(), Text(text::kSynchronize) + QStringLiteral("(&Z)"),
        [this](std::uint32_t id) { ChooseModuleCommand(id); }, this);
    BuildActions();
    BuildMenus();
    BuildToolBar();
    statusBar()->setObjectName("statusBar");
    ReadNetworkProgram();

    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* child = qobject_cast<CChildFrame*>(window))
            m_currentHostRemote = child->IsRemote();
        UpdateCommands();
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateCommands(); });

    // The local explorer is there from the start, maximised; the remote one follows the link.
    m_local = new CChildFrame(false, Text(text::kLocalHost), m_makePanes);
    m_mdi->addSubWindow(m_local, m_local->windowFlags());
    m_local->showMaximized();
    m_parts.m_attachWindow(this);
    FollowLink();
    UpdateCommands();
}

CMainFrame::~CMainFrame() {
    m_parts.m_attachWindow(nullptr);
    // Deleting the child widgets moves the focus and the active window: nothing of this
    // object may hear of it any more.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    m_mdi->disconnect(this);
}

QString CMainFrame::Text(unsigned id) const {
    return QString::fromStdString(m_parts.m_texts.LoadText("", id));
}

QAction* CMainFrame::AddAction(int commandId, const QString& text,
                               const QList<QKeySequence>& keys) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString("command%1").arg(commandId));
    action->setData(commandId);
    action->setShortcuts(keys);
    // The string of the same number holds the status text and, after a line break, the tip.
    const QString prompt = Text(static_cast<unsigned>(commandId));
    if (!prompt.isEmpty()) {
        const QStringList parts = prompt.split('\n');
        action->setStatusTip(parts.front());
        action->setToolTip(parts.size() > 1 ? parts[1] : parts.front());
    }
    m_actions[commandId] = action;
    return action;
}

QAction* CMainFrame::Action(int commandId) const {
    auto found = m_actions.find(commandId);
    if (found != m_actions.end())
        return found->second;
    return m_moduleMenu->Action(static_cast<std::uint32_t>(commandId));
}

void CMainFrame::BuildActions() {
    connect(AddAction(kSetup, "Set&up"), &QAction::triggered, this, &CMainFrame::ShowSetup);
    connect(AddAction(kExit, "E&xit", {QKeySequence::Quit}), &QAction::triggered, this,
            &QWidget::close);
    connect(AddAction(kCut, "Cu&t", {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")}),
            &QAction::triggered, this, [this] { Copy(true); });
    connect(AddAction(kCopy, "&Copy", {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}),
            &QAction::triggered, this, [this] { Copy(false); });
    connect(AddAction(kPaste, "&Paste", {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}),
            &QAction::triggered, this, &CMainFrame::Paste);
    connect(AddAction(kDelete, "&Delete", {QKeySequence("Ctrl+D"), QKeySequence("Del")}),
            &QAction::triggered, this, &CMainFrame::Delete);
    connect(AddAction(kRename, "&Rename", {QKeySequence("F2")}), &QAction::triggered, this,
            [this] { ListCommand([](ExplorerPanes& panes) { panes.Rename(); }); });
    connect(AddAction(kMakeDirectory, "&New Folder", {QKeySequence("Ctrl+Shift+N")}),
            &QAction::triggered, this,
            [this] { ListCommand([](ExplorerPanes& panes) { panes.MakeDirectory(); }); });
    connect(AddAction(kOpen, "&Open"), &QAction::triggered, this,
            [this] { ListCommand([](ExplorerPanes& panes) { panes.Open(); }); });
    connect(AddAction(kRefresh, "Refresh", {QKeySequence("F5")}), &QAction::triggered, this,
            [this] {
                if (CChildFrame* active = ActiveExplorer())
                    active->Panes().Refresh();
            });
    connect(AddAction(kOpenRemote, "Open &Remote"), &QAction::triggered, this,
            &CMainFrame::OpenRemoteExplorer);
    const std::pair<int, const char*> styles[] = {{kLargeIcons, "Lar&ge Icons"},
                                                  {kSmallIcons, "S&mall Icons"},
                                                  {kList, "&List"},
                                                  {kDetails, "&Details"}};
    for (const auto& [id, text] : styles) {
        QAction* action = AddAction(id, text);
        action->setCheckable(true);
        const auto style = static_cast<ListStyle>(id);
        connect(action, &QAction::triggered, this, [this, style] { SetListStyle(style); });
    }
    QAction* toolBar = AddAction(kToolbar, "&Toolbar");
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    QAction* statusBarAction = AddAction(kStatusBar, "&Status Bar");
    statusBarAction->setCheckable(true);
    statusBarAction->setChecked(true);
    connect(statusBarAction, &QAction::toggled, this,
            [this](bool on) { statusBar()->setVisible(on); });
    connect(AddAction(kCascade, "&Cascade"), &QAction::triggered, this, [this] {
        for (QMdiSubWindow* window : m_mdi->subWindowList())
            window->showNormal();
        m_mdi->cascadeSubWindows();
    });
    connect(AddAction(kTile, "&Tile"), &QAction::triggered, this, &CMainFrame::TileHorizontally);
    // Moves the keyboard between the tree and the list of the active window.
    connect(AddAction(kSplit, "S&plit"), &QAction::triggered, this, [this] {
        if (CChildFrame* active = ActiveExplorer()) {
            ExplorerPanes& panes = active->Panes();
            (panes.Focus() == FocusedPane::Tree ? panes.List() : panes.Tree())->setFocus();
        }
    });
    connect(AddAction(kAbout, "&About Arvelle..."), &QAction::triggered, this,
            &CMainFrame::ShowAbout);
    const std::pair<int, QColor> lamps[] = {
        {kLampLocalFull, QColor(230, 160, 0)},  {kLampLocalHigh, QColor(0, 180, 0)},
        {kLampRemoteFull, QColor(230, 160, 0)}, {kLampRemoteHigh, QColor(0, 180, 0)},
        {kLampReadOnly, QColor(200, 0, 0)},     {kLampTransfer, QColor(0, 120, 255)}};
    for (const auto& [id, colour] : lamps)
        AddAction(id, "")->setIcon(Lamp(colour));
    for (int id : {kReserved805, kReserved806, kReserved807, kReserved808})
        AddAction(id, "");
    connect(AddAction(kNetworkMode, "Network"), &QAction::triggered, this,
            &CMainFrame::ShowNetworkOption);
    m_actions[kNetworkMode]->setVisible(false);
}

void CMainFrame::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("menuBar");
    QMenu* system = bar->addMenu("&System");
    system->setObjectName("systemMenu");
    system->addAction(m_actions[kSetup]);
    system->addSeparator();
    system->addAction(m_actions[kExit]);
    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("editMenu");
    for (int id : {kCut, kCopy, kPaste, kDelete})
        edit->addAction(m_actions[id]);
    edit->addSeparator();
    for (int id : {kRename, kMakeDirectory, kOpen})
        edit->addAction(m_actions[id]);
    QMenu* view = bar->addMenu("&View");
    view->setObjectName("viewMenu");
    view->addAction(m_actions[kToolbar]);
    view->addAction(m_actions[kStatusBar]);
    view->addSeparator();
    for (int id : {kLargeIcons, kSmallIcons, kList, kDetails})
        view->addAction(m_actions[id]);
    view->addSeparator();
    view->addAction(m_actions[kRefresh]);
    QMenu* window = bar->addMenu("&Window");
    window->setObjectName("windowMenu");
    for (int id : {kCascade, kTile, kSplit})
        window->addAction(m_actions[id]);
    m_helpMenu = bar->addMenu("&Help");
    m_helpMenu->setObjectName("helpMenu");
    m_helpMenu->addAction(m_actions[kAbout]);
    // A rescan that a client program asked for changes the modules' menu without telling
    // the window: a look at the menu bar brings it up to date.
    for (QMenu* menu : {system, edit, view, window, m_helpMenu})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::PlaceModuleMenu);
    connect(m_moduleMenu->Menu(), &QMenu::aboutToShow, this, [this] {
        m_moduleMenu->Refresh();
        UpdateCommands();
    });
}

void CMainFrame::BuildToolBar() {
    m_toolBar = addToolBar("Toolbar");
    m_toolBar->setObjectName("toolBar");
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(false);
    for (int id : {kLampLocalFull, kLampLocalHigh, kLampRemoteFull, kLampRemoteHigh})
        m_toolBar->addAction(m_actions[id]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[kLampReadOnly]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[kLampTransfer]);
    m_toolBar->addSeparator();
    for (int id : {kRefresh, kCut, kCopy, kPaste, kDelete})
        m_toolBar->addAction(m_actions[id]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[kAbout]);
    connect(m_actions[kToolbar], &QAction::toggled, m_toolBar, &QWidget::setVisible);
    // The desktop's icons where it has them, the style's where it has a fitting one; a button
    // without either shows its text.
    const std::pair<int, const char*> themed[] = {
        {kCut, "edit-cut"}, {kCopy, "edit-copy"}, {kPaste, "edit-paste"}};
    for (const auto& [id, name] : themed)
        m_actions[id]->setIcon(QIcon::fromTheme(name));
    const std::pair<int, std::pair<const char*, QStyle::StandardPixmap>> styled[] = {
        {kRefresh, {"view-refresh", QStyle::SP_BrowserReload}},
        {kDelete, {"edit-delete", QStyle::SP_TrashIcon}},
        {kAbout, {"help-about", QStyle::SP_MessageBoxInformation}}};
    for (const auto& [id, names] : styled)
        m_actions[id]->setIcon(QIcon::fromTheme(names.first, style()->standardIcon(names.second)));
}

CChildFrame* CMainFrame::ActiveExplorer() const {
    if (auto* active = qobject_cast<CChildFrame*>(m_mdi->activeSubWindow()))
        return active;
    return m_currentHostRemote && m_remote ? m_remote : m_local;
}

CommandFacts CMainFrame::Facts() const {
    const LinkState& link = m_parts.m_link;
    CommandFacts facts;
    facts.m_engineInService = link.m_pZev.Get() != nullptr;
    facts.m_localHighSpeed = link.localHighSpeed.load();
    facts.m_remoteHighSpeed = link.remoteHighSpeed.load();
    facts.m_loggedIn = link.m_fRemoteAppOn.load() == 1;
    facts.m_peerMode = link.peerMode.load();
    facts.m_runningModuleId = m_parts.m_modules.Router().RunningModuleId();
    facts.m_readOnly = m_parts.m_settings.ReadOnly();
    facts.m_transferBusy = m_transferBusy;
    facts.m_remoteExplorerOpen = m_remote != nullptr;
    facts.m_currentHostRemote = m_currentHostRemote;
    if (CChildFrame* active = ActiveExplorer()) {
        facts.m_focus = active->Panes().Focus();
        facts.m_listStyle = active->Panes().CurrentListStyle();
    }
    const PendingTransfer pending = m_parts.m_clipboard.Snapshot();
    facts.m_clipboardHasList = pending.m_hasSelection;
    facts.m_clipboardListEmpty = pending.m_items.empty();
    facts.m_networkProgramUsable = m_networkProgramUsable;
    const MenuConditions conditions{facts.m_loggedIn, facts.m_peerMode, facts.m_runningModuleId};
    DynamicMenu& menu = m_parts.m_modules.Menu();
    facts.m_moduleEnabled = [&menu, conditions](int id) {
        return menu.IsEnabled(static_cast<std::uint32_t>(id), conditions);
    };
    return facts;
}

void CMainFrame::UpdateCommands() {
    if (m_closed)
        return;
    const CommandFacts facts = Facts();
    for (auto& [id, action] : m_actions) {
        if (id == kToolbar || id == kStatusBar)
            continue;
        const CommandState state = CommandRule(id, facts);
        action->setEnabled(state.m_enabled);
        if (action->isCheckable())
            action->setChecked(state.m_checked);
    }
    m_moduleMenu->UpdateStates(
        MenuConditions{facts.m_loggedIn, facts.m_peerMode, facts.m_runningModuleId});
}

void CMainFrame::PlaceModuleMenu() {
    m_moduleMenu->Refresh();
    const bool wanted = !m_moduleMenu->Empty();
    const LinkState& link = m_parts.m_link;
    // The popup stands after "System" while the other PC is there, after "Edit" otherwise.
    const int position = link.m_fRemoteAppOn.load() == 1 || link.connected.load() != 0 ? 1 : 2;
    QList<QAction*> bar = menuBar()->actions();
    if (m_moduleMenuAction) {
        const int now = static_cast<int>(bar.indexOf(m_moduleMenuAction));
        if (wanted && now == position)
            return;
        menuBar()->removeAction(m_moduleMenuAction);
        m_moduleMenuAction = nullptr;
        bar = menuBar()->actions();
    }
    if (!wanted)
        return;
    if (position < bar.size())
        m_moduleMenuAction = menuBar()->insertMenu(bar[position], m_moduleMenu->Menu());
    else
        m_moduleMenuAction = menuBar()->addMenu(m_moduleMenu->Menu());
}

void CMainFrame::ChooseModuleCommand(std::uint32_t commandId) {
    if (commandId < static_cast<std::uint32_t>(kFirstModule) ||
        commandId > static_cast<std::uint32_t>(kLastModule))
        return;
    m_parts.m_modules.ChooseCommand(commandId);
    UpdateCommands();
}

void CMainFrame::OpenRemoteExplorer() {
    if (m_remote || m_closed)
        return;
    m_remote = new CChildFrame(true, Text(text::kRemoteHost), m_makePanes);
    m_mdi->addSubWindow(m_remote, m_remote->windowFlags());
    m_remote->show();
    m_currentHostRemote = true;
    m_mdi->setActiveSubWindow(m_remote);
    TileHorizontally();
    UpdateCommands();
}

void CMainFrame::CloseRemoteExplorer() {
    if (!m_remote)
        return;
    CChildFrame* remote = m_remote;
    m_remote = nullptr;
    m_currentHostRemote = false;
    m_mdi->removeSubWindow(remote);
    remote->deleteLater();
    m_local->showMaximized();
    m_mdi->setActiveSubWindow(m_local);
    UpdateCommands();
}

void CMainFrame::FollowLink() {
    const bool loggedIn = m_parts.m_link.m_fRemoteAppOn.load() == 1;
    if (loggedIn && !m_remote)
        OpenRemoteExplorer();
    else if (!loggedIn && m_remote)
        CloseRemoteExplorer();
    PlaceModuleMenu();
}

void CMainFrame::TileHorizontally() {
    // One window above the other, each the full width; a maximised window is restored
    // first, or the tiling would misplace the others.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    for (QMdiSubWindow* window : windows)
        window->showNormal();
    const QRect area = m_mdi->viewport()->rect();
    const int height = area.height() / static_cast<int>(windows.size());
    int top = 0;
    for (QMdiSubWindow* window : windows) {
        window->setGeometry(0, top, area.width(), height);
        top += height;
    }
}

ExplorerPanes* CMainFrame::FocusedPanes() const {
    CChildFrame* active = ActiveExplorer();
    if (!active || active->Panes().Focus() == FocusedPane::None)
        return nullptr;
    return &active->Panes();
}

void CMainFrame::Copy(bool cut) {
    if (cut && m_currentHostRemote)
        return;
    if (ExplorerPanes* panes = FocusedPanes())
        panes->CopySelection(cut);
    UpdateCommands();
}

void CMainFrame::Paste() {
    if (ExplorerPanes* panes = FocusedPanes())
        panes->Paste();
    UpdateCommands();
}

void CMainFrame::Delete() {
    ExplorerPanes* panes = FocusedPanes();
    if (!panes || m_deleteQuestion)
        return;
    auto* box =
        new QMessageBox(QMessageBox::Question, QStringLiteral("Confirmation"),
                        Text(text::kConfirmDelete), QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName("deleteQuestion");
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The window may have changed while the question was open: the panes are found again.
    const bool remote = panes->IsRemote();
    connect(box, &QMessageBox::finished, this, [this, box, remote](int) {
        if (box->clickedButton() != box->button(QMessageBox::Yes))
            return;
        CChildFrame* target = remote ? m_remote : m_local;
        if (!target) {
            ShowMessage(QMessageBox::Warning, Text(text::kRemoteOffLine));
            return;
        }
        target->Panes().DeleteSelection();
    });
    m_deleteQuestion = box;
    box->open();
}

void CMainFrame::ListCommand(const std::function<void(ExplorerPanes&)>& command) {
    CChildFrame* active = ActiveExplorer();
    if (active && active->Panes().Focus() == FocusedPane::List)
        command(active->Panes());
}

void CMainFrame::SetListStyle(ListStyle style) {
    CChildFrame* active = ActiveExplorer();
    if (active && active->Panes().Focus() != FocusedPane::None)
        active->Panes().SetListStyle(style);
    UpdateCommands();
}

void CMainFrame::ShowSetup() {
    if (m_setup)
        return;
    auto* dialog = new SetupDialog(m_parts.m_settings.ReadOnly(), m_parts.m_texts, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_parts.m_setReadOnly(dialog->ReadOnly());
        UpdateCommands();
    });
    m_setup = dialog;
    dialog->open();
}

void CMainFrame::ShowNetworkOption() {
    if (m_networkOption)
        return;
    // Every system this program runs on can route: the check box stays enabled.
    auto* dialog = new NetworkOptionDialog(true, m_parts.m_texts, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        PX_TRACE(m_parts.m_trace, TraceChannel::General,
                 "PX::network mode (%s): the network-mode program cannot take the cable over here",
                 dialog->AsRouter() ? "S" : "C");
    });
    m_networkOption = dialog;
    dialog->open();
}

void CMainFrame::ShowMessage(QMessageBox::Icon icon, const QString& text, const QString& title) {
    // Opened, never run in a loop of its own: the main thread's messages go on meanwhile.
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CMainFrame::ShowAbout() {
    ShowMessage(QMessageBox::Information,
                QStringLiteral("Arvelle\nPontix %1").arg(QApplication::applicationVersion()),
                QStringLiteral("About Arvelle"));
}

void CMainFrame::ShowSystemError(std::uint32_t code) {
    ShowMessage(QMessageBox::Critical, QString::fromStdString(platform::SystemErrorText(code)));
}

void CMainFrame::ReadNetworkProgram() {
    const std::string& path = m_parts.m_settings.NetworkInstallationPath();
    m_networkProgramUsable = !path.empty() && m_parts.m_modules.NetworkProgram().FileVersion(
                                                  path)[2] >= kNetworkProgramMinBuild;
}

void CMainFrame::PumpMailbox() {
    if (m_closed)
        return;
    if (!m_parts.m_pumpMessages(std::chrono::milliseconds(0)))
        close();
}

void CMainFrame::WindowMessage(const FrameMessage& message) {
    if (m_closed)
        return;
    switch (message.id) {
    case kRemotePathChanged:
        break; // the views read the path when they list
    case frame_message::kRemoteListChanged:
        if (m_remote && m_parts.m_link.m_fRemoteAppOn.load() == 1) {
            m_remote->Panes().RemoteTreeRefresh();
            QApplication::beep();
        }
        break;
    case kSystemError:
        ShowSystemError(static_cast<std::uint32_t>(message.lParam));
        break;
    case kLocalDriveChanged:
        m_local->Panes().DriveRefresh(static_cast<char>(message.wParam));
        break;
    case kRemoteDriveChanged:
        if (m_remote)
            m_remote->Panes().DriveRefresh(static_cast<char>(message.wParam));
        break;
    case kReleaseModules:
        m_parts.m_modules.ReleaseFailed();
        break;
    case kNetworkModeRequest:
        if (m_networkProgramUsable && !m_networkOption)
            m_actions[kNetworkMode]->trigger();
        break;
    case kNetworkProgramChanged:
        m_parts.m_settings.ReadNetworkInstallationPath();
        ReadNetworkProgram();
        break;
    case frame_message::kTransferIndicator:
        if (message.wParam == frame_message::kTransferIndicatorLamp)
            m_transferBusy = message.lParam != 0;
        break;
    case frame_message::kShowWindow:
        if (message.wParam != 0)
            ShowFrame();
        else
            hide();
        break;
    default:
        break;
    }
    // Logins, link events, device checks and module reloads change what the link shows.
    FollowLink();
    UpdateCommands();
}

void CMainFrame::ShowFrame() {
    // A hidden area forgets which window was active: the one that was stays so.
    CChildFrame* active = m_currentHostRemote && m_remote ? m_remote : m_local;
    // Without a window manager nothing maximises: the window takes the screen itself.
    if (QScreen* shown = screen())
        setGeometry(shown->availableGeometry());
    showMaximized();
    TileHorizontally();
    m_mdi->setActiveSubWindow(active);
    raise();
    activateWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    CloseProgram();
    event->accept();
}

void CMainFrame::CloseProgram() {
    if (m_closingNow)
        return;
    m_closingNow = true;
    PX_TRACE(m_parts.m_trace, TraceChannel::General, "PX::main frame closing");
    // The modules hear "SkarrowQuit" and get their moment; then the window's own parts stop
    // (questions answered, the host worker ended), then this PC logs out.
    m_parts.m_modules.Shutdown(kModuleQuitWaitMs);
    if (m_beforeLogout)
        m_beforeLogout();
    m_parts.m_doLogout();
    m_closed = true;
    emit FrameClosed();
}

} // namespace pontix::ui
