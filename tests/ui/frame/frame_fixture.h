#pragma once

// The explorer window of a whole Pontix running in this process (PC A), linked through a real
// pontix-bridge to a real `pontix --headless` (PC B). The panes are a recording double, so
// that the tests see what the frame asks of them, unless a test asks for the real ones;
// everything else is the program's own.

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "pontix/pontix_instance.h"
#include "program_pair.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"
#include "ui/child_frame.h"
#include "ui/explorer_panes.h"
#include "ui/front_end_window.h"
#include "ui/main_frame.h"

#include <QListView>
#include <QMdiArea>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace pontix::test {

// How long a wait for the link or a window may take (the machine may be busy).
inline constexpr int kWaitMs = 90'000;

// Panes that record what the frame asks of them.
struct PaneCalls {
    int copies = 0, cuts = 0, pastes = 0, deletes = 0, refreshes = 0, remoteTreeRefreshes = 0;
    std::string driveRefreshes;
};

class RecordingPanes : public ui::ExplorerPanes {
public:
    RecordingPanes(bool remote, QWidget* parent, PaneCalls& calls)
        : m_remote(remote), m_calls(calls), m_tree(new QTreeView(parent)),
          m_list(new QListView(parent)) {
        m_tree->setObjectName("folderTree");
        m_list->setObjectName("fileList");
    }
    QWidget* Tree() override { return m_tree; }
    QWidget* List() override { return m_list; }
    bool IsRemote() const override { return m_remote; }
    ui::FocusedPane Focus() const override {
        if (m_tree->hasFocus())
            return ui::FocusedPane::Tree;
        if (m_list->hasFocus())
            return ui::FocusedPane::List;
        return ui::FocusedPane::None;
    }
    void CopySelection(bool cut) override { ++(cut ? m_calls.cuts : m_calls.copies); }
    void Paste() override { ++m_calls.pastes; }
    void DeleteSelection() override { ++m_calls.deletes; }
    void Rename() override {}
    void MakeDirectory() override {}
    void Open() override {}
    void Refresh() override { ++m_calls.refreshes; }
    void SetListStyle(ui::ListStyle style) override { m_style = style; }
    ui::ListStyle CurrentListStyle() const override { return m_style; }
    bool HasSelection() const override { return false; }
    void DriveRefresh(char letter) override { m_calls.driveRefreshes += letter; }
    void RemoteTreeRefresh() override { ++m_calls.remoteTreeRefreshes; }
    bool Busy() const override { return false; }

private:
    bool m_remote;
    PaneCalls& m_calls;
    QTreeView* m_tree;
    QListView* m_list;
    ui::ListStyle m_style = ui::ListStyle::LargeIcons;
};

class FrameTest : public ::testing::Test {
protected:
    FrameTest() : m_dir("frame") {}

    void SetUp() override {
        fs::create_directories(m_dir.path() / "sock");
        std::vector<std::string> bridge = {BridgeProgramPath(), "--socket-dir",
                                           (m_dir.path() / "sock").string()};
        bridge.insert(bridge.end(), m_bridgeOptions.begin(), m_bridgeOptions.end());
        m_bridge = platform::Process::Start(bridge);
        ASSERT_TRUE(m_bridge);
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(m_dir.path() / "sock" / "control.sock"); }));
        // Each PC has a home of its own on its drive C: (the built-in module works below it).
        m_pcB.UseEnvironment();
        platform::SetEnv("HOME", (m_pcB.c / "user").string());
        m_peer = platform::Process::Start({PontixProgramPath(), "--headless"});
        ASSERT_TRUE(m_peer);
        m_pcA.UseEnvironment();
        platform::SetEnv("HOME", (m_pcA.c / "user").string());
        m_instance = std::make_unique<PontixInstance>(
            InstanceFolders{m_pcA.home.string(), m_pcA.run.string(), PontixProgramPath()},
            std::vector<std::string>{PontixProgramPath()}, false);
        ASSERT_TRUE(m_instance->Start());
        ui::PanesFactory recording = [this](bool remote, QWidget* parent) {
            return std::make_unique<RecordingPanes>(remote, parent,
                                                    remote ? m_remoteCalls : m_localCalls);
        };
        m_window = std::make_unique<ui::FrontEndWindow>(m_instance->FrontEnd(),
                                                        m_realPanes ? nullptr : recording);
    }

    void TearDown() override {
        if (m_window) {
            Frame().close();
            m_window.reset();
        }
        if (m_instance) {
            m_instance->Stop();
            m_instance.reset();
        }
        for (auto* process : {&m_peer, &m_bridge})
            Stop(*process);
        platform::SetEnv("PONTIX_HOME", (ScratchRoot() / "home").string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", (ScratchRoot() / "run").string());
    }

    static void Stop(std::optional<platform::Process>& process) {
        if (!process)
            return;
        platform::SendTerminationSignal(process->Pid());
        if (!process->Wait(15000)) {
            process->Kill();
            process->Wait(5000);
        }
        process.reset();
    }

    ui::CMainFrame& Frame() { return m_window->Frame(); }
    // SetUp for tests of the program's own panes: each PC names its special folders (so that
    // the trees list them without an error), the window shows both explorers.
    void SetUpWithBothExplorers() {
        for (const Pc* pc : {&m_pcA, &m_pcB})
            for (const char* folder : {"Desktop", "Documents"})
                fs::create_directories(pc->c / "user" / folder);
        FrameTest::SetUp();
        if (HasFatalFailure())
            return;
        Frame().ShowFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
        ASSERT_TRUE(WaitForRemoteExplorer());
    }
    // The panes of an explorer window and their widgets (the program's own panes).
    ui::ExplorerPanes& Panes(bool remote) {
        return (remote ? Frame().RemoteExplorer() : Frame().LocalExplorer())->Panes();
    }
    QTreeView* Tree(bool remote) { return qobject_cast<QTreeView*>(Panes(remote).Tree()); }
    QTreeView* List(bool remote) {
        return Panes(remote).List()->findChild<QTreeView*>("fileListDetails");
    }
    bool Idle(bool remote) {
        return QTest::qWaitFor([&] { return !Panes(remote).Busy(); }, kWaitMs);
    }
    bool WaitForRemoteExplorer() {
        return QTest::qWaitFor([&] { return Frame().RemoteExplorer() != nullptr; }, kWaitMs);
    }
    // Shows the window, activates an explorer and gives the keyboard to one of its panes.
    void FocusPane(bool list, bool remote = false) {
        Frame().ShowFrame();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        ui::CChildFrame* active = remote ? Frame().RemoteExplorer() : Frame().LocalExplorer();
        ASSERT_NE(active, nullptr);
        Frame().findChild<QMdiArea*>("mdiArea")->setActiveSubWindow(active);
        ASSERT_EQ(Frame().ActiveExplorer(), active);
        QWidget* pane = list ? active->Panes().List() : active->Panes().Tree();
        pane->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->hasFocus(); }, kWaitMs));
    }

    ScratchDir m_dir;
    // Set before SetUp: the program's own panes instead of the recording ones, and further
    // options of the bridge.
    bool m_realPanes = false;
    std::vector<std::string> m_bridgeOptions;
    Pc m_pcA{m_dir.path(), "a", (m_dir.path() / "sock" / "port-a.sock").string()};
    Pc m_pcB{m_dir.path(), "b", (m_dir.path() / "sock" / "port-b.sock").string()};
    std::optional<platform::Process> m_bridge, m_peer;
    std::unique_ptr<PontixInstance> m_instance;
    std::unique_ptr<ui::FrontEndWindow> m_window;
    PaneCalls m_localCalls, m_remoteCalls;
};

} // namespace pontix::test
