// The main frame over a real instance linked to a real peer: the remote explorer follows the
// link, the window messages reach the frame, Setup, the delete question, the module popup,
// the client programs' show and hide, and closing.
#include "app/registry_access.h"
#include "app/user_settings.h"
#include "frame_fixture.h"
#include "platform/win32_error.h"
#include "ui/command_ids.h"
#include "ui/module_menu.h"
#include "ui/screenshot.h"
#include "ui/setup_dialog.h"
#include "ui/skinned_button.h"
#include "ui/skinned_check_box.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace pontix::test {
namespace {

using namespace ui::command;

bool Enabled(ui::CMainFrame& frame, int id) {
    QAction* action = frame.Action(id);
    return action != nullptr && action->isEnabled();
}

// Runs pontixctl against PC A's pipe service and waits for it (the GUI keeps running).
int Ctl(const Pc& pc, const std::vector<std::string>& arguments) {
    pc.UseEnvironment();
    std::vector<std::string> argv = {CtlProgramPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto process = platform::Process::Start(argv);
    if (!process)
        return -1;
    int code = -1;
    const bool ended = QTest::qWaitFor(
        [&] {
            if (process->Wait(0)) {
                code = process->ExitCode().value_or(-1);
                return true;
            }
            return false;
        },
        kWaitMs);
    if (!ended) {
        process->Kill();
        process->Wait(5000);
    }
    return code;
}

TEST_F(FrameTest, RemoteExplorerOpensOnLoginAndClosesWhenTheOtherPcGoesOffLine) {
    ui::CMainFrame& frame = Frame();
    ASSERT_NE(frame.LocalExplorer(), nullptr);
    EXPECT_EQ(frame.LocalExplorer()->windowTitle(), "Local Host");
    ASSERT_TRUE(WaitForRemoteExplorer());
    QPointer<ui::CChildFrame> remote = frame.RemoteExplorer();
    EXPECT_EQ(remote->windowTitle(), "Remote Host");
    EXPECT_EQ(frame.findChild<QMdiArea*>("mdiArea")->subWindowList().size(), 2);
    EXPECT_FALSE(Enabled(frame, kOpenRemote));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Enabled(frame, kLampRemoteFull) || Enabled(frame, kLampRemoteHigh); },
        kWaitMs));
    EXPECT_TRUE(Enabled(frame, kLampLocalFull) || Enabled(frame, kLampLocalHigh));

    // PC B dies without a word: the link goes down, the remote window goes, the local one
    // fills the frame, and the program stays.
    m_peer->Kill();
    m_peer->Wait(5000);
    m_peer.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.isNull(); }, kWaitMs));
    EXPECT_EQ(frame.RemoteExplorer(), nullptr);
    EXPECT_TRUE(frame.LocalExplorer()->isMaximized());
    EXPECT_TRUE(Enabled(frame, kOpenRemote));
    EXPECT_FALSE(Enabled(frame, kLampRemoteFull) || Enabled(frame, kLampRemoteHigh));
    EXPECT_FALSE(frame.IsClosed());
}

TEST_F(FrameTest, WindowMessagesReachTheFrame) {
    ui::CMainFrame& frame = Frame();
    MainThreadMailbox& mailbox = m_instance->Mailbox();
    ASSERT_TRUE(WaitForRemoteExplorer());

    // 1025: the transfer indicator lights the Tx/Rx lamp and puts it out.
    mailbox.PostFrameMessage(1025, 32791, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Enabled(frame, kLampTransfer); }, kWaitMs));
    mailbox.PostFrameMessage(1025, 32791, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Enabled(frame, kLampTransfer); }, kWaitMs));

    // 4026: the other PC's drive list changed: the remote tree is listed again.
    const int before = m_remoteCalls.remoteTreeRefreshes;
    mailbox.PostFrameMessage(4026, 0, 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_remoteCalls.remoteTreeRefreshes > before; }, kWaitMs));
    // 4031 and 4032: a drive of this PC, a drive of the other PC.
    mailbox.PostFrameMessage(4031, 'D', 0);
    mailbox.PostFrameMessage(4032, 'E', 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_remoteCalls.driveRefreshes == "E"; }, kWaitMs));
    EXPECT_EQ(m_localCalls.driveRefreshes, "D");

    // 4028: a system error the kernels met is shown with its system text.
    mailbox.PostFrameMessage(4028, 0, 5);
    const QString denied = QString::fromStdString(platform::SystemErrorText(5));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (QMessageBox* box : frame.findChildren<QMessageBox*>())
                if (box->isVisible() && box->text() == denied)
                    return true;
            return false;
        },
        kWaitMs));

    // 4029 with "link down": the remote window closes; the link comes back by itself and
    // the login opens a new one.
    QPointer<ui::CChildFrame> first = frame.RemoteExplorer();
    mailbox.PostFrameMessage(4029, 10, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kWaitMs));
    EXPECT_TRUE(WaitForRemoteExplorer());
}

TEST_F(FrameTest, CutIsRefusedWhileTheRemoteExplorerIsActive) {
    ui::CMainFrame& frame = Frame();
    ASSERT_TRUE(WaitForRemoteExplorer());
    FocusPane(true, true);
    EXPECT_FALSE(Enabled(frame, kCut));
    frame.Action(kCopy)->trigger();
    frame.Action(kCut)->trigger();
    EXPECT_EQ(m_remoteCalls.copies, 1);
    EXPECT_EQ(m_remoteCalls.cuts, 0);

    FocusPane(true, false);
    EXPECT_TRUE(Enabled(frame, kCut));
    frame.Action(kCut)->trigger();
    EXPECT_EQ(m_localCalls.cuts, 1);
}

TEST_F(FrameTest, DeleteAsksFirstAndDeletesOnlyOnYes) {
    ui::CMainFrame& frame = Frame();
    for (bool yes : {false, true}) {
        FocusPane(true);
        frame.Action(kDelete)->trigger();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame.findChild<QMessageBox*>("deleteQuestion") != nullptr; }, kWaitMs));
        QMessageBox* box = frame.findChild<QMessageBox*>("deleteQuestion");
        EXPECT_EQ(box->text(), "Are you sure you want to delete the selection?");
        EXPECT_EQ(box->windowTitle(), "Confirmation");
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                  box->button(QMessageBox::No));
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame.findChild<QMessageBox*>("deleteQuestion") == nullptr; }, kWaitMs));
        EXPECT_EQ(m_localCalls.deletes, yes ? 1 : 0);
    }
}

// Setup, chosen from the menu, answered by clicks on the skinned dialog: the box ticked or
// not and OK, or Cancel.
void RunSetup(ui::CMainFrame& frame, std::optional<bool> readOnly, bool* shown = nullptr) {
    frame.Action(kSetup)->trigger();
    ui::SetupDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = frame.findChild<ui::SetupDialog*>("setupDialog");
            return dialog != nullptr && dialog->isVisible();
        },
        kWaitMs));
    auto* box = dialog->findChild<ui::SkinnedCheckBox*>("shareReadOnly");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Share as Read Only");
    EXPECT_EQ(dialog->windowTitle(), "Arvelle Setup");
    const bool ticked = box->CheckState() == 1;
    if (shown)
        *shown = ticked;
    if (readOnly && *readOnly != ticked)
        QTest::mouseClick(box, Qt::LeftButton);
    ui::test::SaveScreenshot(*dialog, "setup_dialog");
    QTest::mouseClick(dialog->findChild<ui::SkinnedButton*>(readOnly ? "setupOk" : "setupCancel"),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame.findChild<ui::SetupDialog*>("setupDialog") == nullptr; }, kWaitMs));
}

TEST_F(FrameTest, SetupStoresReadOnlyAndTheLampFollows) {
    ui::CMainFrame& frame = Frame();
    frame.ShowFrame();
    auto flag = [&] {
        return m_instance->Registry().ReadDword(RegistryHive::CurrentUser, UserSettingsKey(),
                                                "ReadOnlyFlag");
    };
    EXPECT_EQ(flag(), 0u);
    EXPECT_FALSE(Enabled(frame, kLampReadOnly));
    for (bool readOnly : {true, false}) {
        bool shown = false;
        RunSetup(frame, readOnly, &shown);
        EXPECT_EQ(shown, !readOnly);
        EXPECT_EQ(flag(), readOnly ? 1u : 0u);
        EXPECT_EQ(Enabled(frame, kLampReadOnly), readOnly);
    }
    // Cancel changes nothing.
    RunSetup(frame, true);
    RunSetup(frame, std::nullopt);
    EXPECT_EQ(flag(), 1u);
    EXPECT_TRUE(Enabled(frame, kLampReadOnly));
}

TEST_F(FrameTest, ReadOnlySetupRefusesTheOtherPcsChanges) {
    ui::CMainFrame& frame = Frame();
    ASSERT_TRUE(WaitForRemoteExplorer());
    // A's explorer opens once A is logged in at B; B's own login at A may come a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ctl(m_pcB, {"ls", "C:\\"}) == 0; }, kWaitMs));
    RunSetup(frame, true);
    // PC B asks for a new folder on PC A: refused while A shares read-only.
    EXPECT_NE(Ctl(m_pcB, {"mkdir", "C:\\refused"}), 0);
    EXPECT_FALSE(fs::exists(m_pcA.c / "refused"));
    RunSetup(frame, false);
    EXPECT_EQ(Ctl(m_pcB, {"mkdir", "C:\\allowed"}), 0);
    EXPECT_TRUE(fs::is_directory(m_pcA.c / "allowed"));
}

TEST_F(FrameTest, ClientProgramsShowAndHideTheWindow) {
    ui::CMainFrame& frame = Frame();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(Ctl(m_pcA, {"show"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isVisible(); }, kWaitMs));
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_EQ(Ctl(m_pcA, {"hide"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.isVisible(); }, kWaitMs));
    EXPECT_FALSE(frame.IsClosed());
}

TEST_F(FrameTest, ModuleMenuCommandReachesTheBuiltInModule) {
    ui::CMainFrame& frame = Frame();
    WriteFile(m_pcB.c / "user" / "PontixShare" / "hello.txt", "from B");
    ASSERT_TRUE(WaitForRemoteExplorer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.Modules().Empty(); }, kWaitMs));
    // The popup stands after "System" while the other PC is on line.
    const QList<QAction*> bar = frame.menuBar()->actions();
    ASSERT_GE(bar.size(), 2);
    EXPECT_EQ(bar[1]->text(), "Synchronize(&Z)");
    QAction* fetch = nullptr;
    for (QAction* action : frame.Modules().Menu()->findChildren<QAction*>())
        if (action->text() == "Fetch the other PC's PontixShare folder")
            fetch = action;
    ASSERT_NE(fetch, nullptr);
    EXPECT_GE(fetch->data().toInt(), kFirstModule);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetch->isEnabled(); }, kWaitMs));
    fetch->trigger();
    const fs::path received = m_pcA.c / "user" / "PontixReceived" / "hello.txt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(received); }, kWaitMs))
        << ReadAll(m_pcA.trace) << "\n----- B\n"
        << ReadAll(m_pcB.trace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadAll(received) == "from B"; }, kWaitMs));
}

TEST_F(FrameTest, ClosingTellsTheModulesAndLogsOut) {
    ui::CMainFrame& frame = Frame();
    const fs::path trace = m_dir.path() / "a-trace.log";
    m_instance->GetTrace().SetFile(trace.string());
    m_instance->GetTrace().SetSwitch(TraceChannel::General, true);
    ASSERT_TRUE(WaitForRemoteExplorer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.Modules().Empty(); }, kWaitMs));
    // The logout makes PC B take the link down.
    auto linkDowns = [&] {
        const std::string text = ReadAll(m_pcB.trace);
        size_t count = 0;
        for (size_t at = text.find("link event [0xFF00]"); at != std::string::npos;
             at = text.find("link event [0xFF00]", at + 1))
            ++count;
        return count;
    };
    const size_t before = linkDowns();
    frame.close();
    EXPECT_TRUE(frame.IsClosed());
    EXPECT_NE(ReadAll(trace).find("SkarrowQuit taken by: QRN001.DLL"), std::string::npos)
        << ReadAll(trace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return linkDowns() > before; }, kWaitMs))
        << ReadAll(m_pcB.trace);
}

} // namespace
} // namespace pontix::test
