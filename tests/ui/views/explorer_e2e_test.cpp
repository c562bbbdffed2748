// The explorer's panes end to end: pontix-bridge runs as a child process and two complete
// instances sit on its ports in this process. PC "a" shows both explorer windows (its own
// drives and, through its remote host, those of PC "b"), driven through the real widgets:
// clicks on tree nodes and rows, keys, the frame's commands, and drag events delivered to
// the target viewports.

#include "app/user_settings.h"
#include "host_pc.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "protocol/remote_command_set.h"
#include "support/build_paths.h"
#include "support/item_model_search.h"
#include "support/scratch_dir.h"
#include "tree_image.h"
#include "ui/explorer_panes.h"
#include "ui/explorer_windows.h"
#include "ui/host_worker.h"
#include "ui/item_views.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace pontix::test {
namespace {

namespace fs = std::filesystem;
using ui::ExplorerPanes;

constexpr int kWaitMs = 120'000;

void MakeTree(const fs::path& root) {
    WriteFile(root / "top.txt", 1234, 1);
    WriteFile(root / "empty.bin", 0, 2);
    WriteFile(root / "big" / "two-blocks.dat", 8'381'313, 3);
    WriteFile(root / "Grüße" / "naïve café.txt", 4097, 5);
    fs::create_directories(root / "empty folder");
    for (int i = 0; i < 12; ++i)
        WriteFile(root / "nested" / ("small" + std::to_string(i)), static_cast<std::size_t>(i * 97),
                  100u + static_cast<std::uint32_t>(i));
}

// The message the panes showed last, closed; empty when none came.
QString TakeMessage() {
    QString text;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box != nullptr && box->objectName() == "explorerMessage" && box->isVisible()) {
                    text = box->text();
                    box->close();
                    return true;
                }
            }
            return false;
        },
        10'000);
    return text;
}

// One explorer window of the test: its panes and their widgets.
struct Window {
    ui::HostWorker* m_worker = nullptr;
    std::unique_ptr<ExplorerPanes> m_panes;
    QTreeView* m_tree = nullptr;
    QTreeView* m_list = nullptr; // the details view

    // Clicks down the tree from the Desktop, waiting for each node's children.
    QModelIndex SelectPath(const QStringList& names) {
        const QModelIndex at = ExpandPath(m_tree, names, kWaitMs);
        Click(m_tree, at);
        EXPECT_TRUE(Settle());
        return at;
    }
    // Waits until the events at hand have been handled and the worker has nothing left,
    // replies included (a reply may post further jobs).
    bool Settle() const {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                return !m_worker->Busy();
            },
            kWaitMs);
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (int row = 0; row < m_list->model()->rowCount(); ++row)
            names.insert(m_list->model()->index(row, 0).data().toString().toStdString());
        return names;
    }
    bool Shows(const std::string& name) const { return Names().count(name) != 0; }
    QModelIndex Row(const std::string& name) const {
        return ChildNamed(m_list->model(), {}, QString::fromStdString(name));
    }
    // Clicks the rows of these names (the first alone, the others with Ctrl).
    void SelectRows(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return Shows(names[i]); }, kWaitMs)) << names[i];
            Click(m_list, Row(names[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        }
    }
    QMimeData* DragRows() const {
        return m_list->model()->mimeData(m_list->selectionModel()->selectedIndexes());
    }
    bool WaitIdle() const {
        return QTest::qWaitFor([&] { return !m_panes->Busy(); }, kWaitMs) && Settle();
    }
};

class ExplorerE2e : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path home = dir.path() / "home";
        platform::SetEnv("HOME", home.string());
        platform::SetEnv("XDG_DATA_HOME", (home / "data").string());
        platform::SetEnv("XDG_CONFIG_HOME", (home / "config").string());
        // Inside drive D:, so that a file of the other PC can be fetched there to be opened.
        platform::SetEnv("PONTIX_RUNTIME_DIR", (home / "run").string());
        fs::create_directories(home / "Desktop");
        fs::create_directories(home / "Documents");
        fs::create_directories(dir.path() / "sock");
        bridge = platform::Process::Start(
            {BridgeProgramPath(), "--socket-dir", (dir.path() / "sock").string()});
        ASSERT_TRUE(bridge);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(Socket("control.sock")); }, kWaitMs));
        a = std::make_unique<HostPc>(Socket("port-a.sock"), dir.path() / "a", home);
        b = std::make_unique<HostPc>(Socket("port-b.sock"), dir.path() / "b", home);
        a->Start();
        b->Start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return a->Client().LoggedIn() && b->Client().LoggedIn() &&
                       !a->Client().RemoteDrives().empty();
            },
            kWaitMs))
            << "the login answers did not arrive";

        settings =
            std::make_unique<UserSettings>(a->m_registry, [](const std::string&) { return true; });
        settings->Load();
        worker = std::make_unique<ui::HostWorker>(a->m_hostShared.m_hostCalls);
        for (int id : {32774, 32775, 32776, 32777, 32778, 32782, 32783, 32793})
            actions[id] = new QAction(QString::number(id), &frame);
        auto* layout = new QHBoxLayout(&frame);
        local = MakeWindow(false, a->m_localHost);
        remote = MakeWindow(true, *a->m_remoteHost);
        for (Window* window : {&local, &remote}) {
            layout->addWidget(window->m_panes->Tree());
            layout->addWidget(window->m_panes->List());
        }
        frame.resize(1600, 800);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) != nullptr)
                widget->close();
        local.m_panes.reset();
        remote.m_panes.reset();
        if (worker)
            worker->Stop(60'000);
        worker.reset();
        a.reset();
        b.reset();
        if (bridge) {
            platform::SendTerminationSignal(bridge->Pid());
            if (!bridge->Wait(10000)) {
                bridge->Kill();
                bridge->Wait(5000);
            }
        }
    }

    Window MakeWindow(bool isRemote, CBaseHost& host) {
        Window window;
        window.m_worker = worker.get();
        window.m_panes = ui::MakeExplorerPanes(
            ui::ExplorerPanesParts{
                .m_remote = isRemote,
                .m_host = host,
                .m_worker = *worker,
                .m_clipboard = a->m_clipboard,
                .m_shared = a->m_hostShared,
                .m_copyDriver = a->m_copy,
                .m_deleteDriver = a->m_delete,
                .m_windows = windows,
                .m_texts = a->m_texts,
                .m_trace = a->m_trace,
                .m_settings = *settings,
                .m_action = [this](int id) { return actions.count(id) ? actions[id] : nullptr; },
                .m_stateChanged = [] {},
                .m_openFile =
                    [this](const std::string& path) {
                        opened.push_back(path);
                        return true;
                    },
                .m_remoteSpecialFolders = [this] { return remoteFolders; },
            },
            &frame);
        window.m_tree = qobject_cast<QTreeView*>(window.m_panes->Tree());
        window.m_list = window.m_panes->List()->findChild<QTreeView*>("fileListDetails");
        return window;
    }

    std::string Socket(const char* name) const { return (dir.path() / "sock" / name).string(); }

    ScratchDir dir{"explorer-e2e"};
    std::optional<platform::Process> bridge;
    std::unique_ptr<HostPc> a, b;
    std::unique_ptr<UserSettings> settings; // PC "a"'s
    std::unique_ptr<ui::HostWorker> worker;
    QWidget frame;
    std::map<int, QAction*> actions;
    ui::ExplorerWindows windows;
    std::vector<std::string> opened;
    std::map<std::uint32_t, std::u16string> remoteFolders; // what the other PC named
    Window local, remote;
};

TEST_F(ExplorerE2e, CopyAndPasteMoveATreeToTheOtherPcAndBack) {
    MakeTree(a->Native("src"));
    const auto original = ImageOf(a->Native("src"));
    fs::create_directories(b->Native("in"));
    WriteFile(b->Native("in/already.txt"), 10, 9);
    fs::create_directories(a->Native("back"));

    // Browsing the other PC: its folder's rows come through the remote host.
    remote.SelectPath({"My Computer", "C:", "in"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.Shows("already.txt"); }, kWaitMs));

    local.SelectPath({"My Computer", "C:"});
    local.SelectRows({"src"});
    local.m_panes->CopySelection(false);

    remote.SelectPath({"My Computer", "C:", "in"});
    remote.m_panes->Paste();
    ASSERT_TRUE(remote.WaitIdle());
    EXPECT_EQ(ImageOf(b->Native("in/src")), original);
    EXPECT_FALSE(a->m_interaction.ProgressRunning()) << "the progress display closes at the end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return remote.Shows("src"); }, kWaitMs))
        << "the target folder is listed again after the paste";

    remote.SelectRows({"src"});
    remote.m_panes->CopySelection(false);
    local.SelectPath({"My Computer", "C:", "back"});
    local.m_panes->Paste();
    ASSERT_TRUE(local.WaitIdle());
    EXPECT_EQ(ImageOf(a->Native("back/src")), original);
    EXPECT_TRUE(fs::exists(b->Native("in/src/top.txt"))) << "a copy keeps its source";
}

TEST_F(ExplorerE2e, ANewLocalWindowOpensAtTheFolderShownLast) {
    WriteFile(a->Native("last/inner/kept.txt"), 10, 1);
    fs::create_directories(b->Native("elsewhere"));
    const auto stored = [&] {
        return a->m_registry
            .ReadText(RegistryHive::CurrentUser, UserSettingsKey(), "LastFolderAccessHex")
            .value_or("");
    };
    local.SelectPath({"My Computer", "C:", "last", "inner"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return local.Shows("kept.txt"); }, kWaitMs));
    const std::string hex = platform::HexFromUtf16(u"C:\\last\\inner");
    EXPECT_EQ(settings->LastFolderAccessHex(), hex);
    EXPECT_EQ(stored(), hex) << "a folder of a fixed disk is kept for the next run";

    Window second = MakeWindow(false, a->m_localHost);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.Shows("kept.txt"); }, kWaitMs));
    const QModelIndex current = second.m_tree->currentIndex();
    EXPECT_EQ(current.data().toString(), "inner");
    EXPECT_EQ(current.parent().data().toString(), "last");
    EXPECT_EQ(current.parent().parent().data().toString(), "C:");

    // The other PC's folders are the last folder of this run only.
    remote.SelectPath({"My Computer", "C:", "elsewhere"});
    EXPECT_EQ(settings->LastFolderAccessHex(), platform::HexFromUtf16(u"C:\\elsewhere"));
    EXPECT_EQ(stored(), hex);
    second.m_panes.reset();
}

TEST_F(ExplorerE2e, CutAndPasteMovesWithinThisPc) {
    WriteFile(a->Native("from/moving.txt"), 5000, 1);
    fs::create_directories(a->Native("to"));
    local.SelectPath({"My Computer", "C:", "from"});
    local.SelectRows({"moving.txt"});
    local.m_panes->CopySelection(true);
    EXPECT_EQ(a->m_clipboard.Mode(), "M");

    local.SelectPath({"My Computer", "C:", "to"});
    local.m_panes->Paste();
    ASSERT_TRUE(local.WaitIdle());
    EXPECT_TRUE(fs::exists(a->Native("to/moving.txt")));
    EXPECT_FALSE(fs::exists(a->Native("from/moving.txt")));
    EXPECT_TRUE(local.Shows("moving.txt"));
    EXPECT_FALSE(a->m_clipboard.Snapshot().m_hasSelection) << "a move empties the clipboard";
    EXPECT_FALSE(a->m_clipboard.m_pasteReady.load());
}

TEST_F(ExplorerE2e, DragAndDropCopiesBetweenThePcsAndMovesWithinOne) {
    MakeTree(a->Native("src"));
    const auto original = ImageOf(a->Native("src"));
    WriteFile(a->Native("loose.bin"), 70'000, 11);
    fs::create_directories(b->Native("in"));
    fs::create_directories(a->Native("back"));
    fs::create_directories(a->Native("dest"));

    // Rows of this PC onto the empty part of the other PC's list: copied there.
    remote.SelectPath({"My Computer", "C:", "in"});
    local.SelectPath({"My Computer", "C:"});
    local.SelectRows({"src", "loose.bin"});
    std::unique_ptr<QMimeData> rows(local.DragRows());
    ASSERT_TRUE(rows);
    QWidget* remoteViewport = remote.m_list->viewport();
    ASSERT_TRUE(DeliverDrop(rows.get(), remoteViewport,
                            QPoint(remoteViewport->width() / 2, remoteViewport->height() - 4)));
    ASSERT_TRUE(remote.WaitIdle());
    EXPECT_EQ(ImageOf(b->Native("in/src")), original);
    EXPECT_EQ(Sha256Of(b->Native("in/loose.bin")), Sha256Of(a->Native("loose.bin")));
    EXPECT_TRUE(fs::exists(a->Native("loose.bin"))) << "between the PCs a drop copies";

    // A folder node of the other PC's tree onto a folder node of this PC: copied back.
    const QModelIndex remoteSrc = remote.SelectPath({"My Computer", "C:", "in", "src"});
    std::unique_ptr<QMimeData> node(remote.m_tree->model()->mimeData({remoteSrc}));
    ASSERT_TRUE(node);
    const QModelIndex back = local.SelectPath({"My Computer", "C:", "back"});
    ASSERT_TRUE(
        DeliverDrop(node.get(), local.m_tree->viewport(), local.m_tree->visualRect(back).center()));
    ASSERT_TRUE(local.WaitIdle());
    EXPECT_EQ(ImageOf(a->Native("back/src")), original);

    // Rows onto another folder of the same PC: moved.
    local.SelectPath({"My Computer", "C:"});
    local.SelectRows({"loose.bin"});
    std::unique_ptr<QMimeData> moved(local.DragRows());
    const QModelIndex dest = local.SelectPath({"My Computer", "C:", "dest"});
    local.SelectPath({"My Computer", "C:"});
    ASSERT_TRUE(DeliverDrop(moved.get(), local.m_tree->viewport(),
                            local.m_tree->visualRect(dest).center()));
    ASSERT_TRUE(local.WaitIdle());
    EXPECT_TRUE(fs::exists(a->Native("dest/loose.bin")));
    EXPECT_FALSE(fs::exists(a->Native("loose.bin")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !local.Shows("loose.bin"); }, kWaitMs))
        << "the source folder is listed again after a move";

    // Rows never land on their own list.
    local.SelectRows({"back"});
    std::unique_ptr<QMimeData> own(local.DragRows());
    EXPECT_FALSE(DeliverDrop(own.get(), local.m_list->viewport(),
                             local.m_list->visualRect(local.Row("dest")).center()));
}

TEST_F(ExplorerE2e, TheOtherPcsWindowNeitherCutsNorMovesWithinItself) {
    WriteFile(b->Native("in/f.txt"), 100, 3);
    fs::create_directories(b->Native("in/sub"));
    const QModelIndex sub = remote.SelectPath({"My Computer", "C:", "in", "sub"});
    remote.SelectPath({"My Computer", "C:", "in"});
    remote.SelectRows({"f.txt"});
    remote.m_panes->CopySelection(true);
    EXPECT_FALSE(a->m_clipboard.Snapshot().m_hasSelection) << "Cut does nothing there";

    std::unique_ptr<QMimeData> rows(remote.DragRows());
    ASSERT_TRUE(DeliverDrop(rows.get(), remote.m_tree->viewport(),
                            remote.m_tree->visualRect(sub).center()));
    EXPECT_EQ(TakeMessage(), "Unsupport Operation !!");
    ASSERT_TRUE(remote.WaitIdle());
    EXPECT_TRUE(fs::exists(b->Native("in/f.txt")));
    EXPECT_FALSE(fs::exists(b->Native("in/sub/f.txt")));
}

TEST_F(ExplorerE2e, PasteOntoMyComputerIsRefusedWithItsText) {
    WriteFile(a->Native("f.txt"), 100, 3);
    local.SelectPath({"My Computer", "C:"});
    local.SelectRows({"f.txt"});
    local.m_panes->CopySelection(false);
    ASSERT_TRUE(a->m_clipboard.Snapshot().m_hasSelection);

    local.SelectPath({"My Computer"});
    local.m_panes->Paste();
    EXPECT_EQ(TakeMessage(), "Paste is not allowed in here");

    // The list of My Computer shows drives, not a folder: a paste there needs a drive row.
    ASSERT_TRUE(local.Shows("C:"));
    Click(local.m_list, local.Row("C:"));
    local.m_list->clearSelection();
    local.m_panes->Paste();
    EXPECT_EQ(TakeMessage(), "You must select one item before proceeding");
    EXPECT_TRUE(local.WaitIdle());
    EXPECT_TRUE(fs::exists(a->Native("f.txt")));
}

TEST_F(ExplorerE2e, DeleteRemovesTheSelectionOnEitherPc) {
    WriteFile(a->Native("work/gone.txt"), 100, 1);
    WriteFile(a->Native("work/stays.txt"), 100, 2);
    WriteFile(b->Native("work/gone.txt"), 100, 3);
    WriteFile(b->Native("work/folder/inner.txt"), 100, 4);
    WriteFile(b->Native("work/stays.txt"), 100, 5);
    fs::create_directories(a->Native("work/node"));

    local.SelectPath({"My Computer", "C:", "work"});
    local.SelectRows({"gone.txt"});
    local.m_panes->DeleteSelection();
    ASSERT_TRUE(local.WaitIdle());
    EXPECT_FALSE(fs::exists(a->Native("work/gone.txt")));
    EXPECT_TRUE(fs::exists(a->Native("work/stays.txt")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !local.Shows("gone.txt"); }, kWaitMs));

    // A folder node of the tree, with the tree focused.
    local.SelectPath({"My Computer", "C:", "work", "node"});
    local.m_panes->DeleteSelection();
    ASSERT_TRUE(local.WaitIdle());
    EXPECT_FALSE(fs::exists(a->Native("work/node")));
    const QModelIndex work = local.SelectPath({"My Computer", "C:", "work"});
    EXPECT_FALSE(ChildNamed(local.m_tree->model(), work, "node").isValid());

    remote.SelectPath({"My Computer", "C:", "work"});
    remote.SelectRows({"gone.txt", "folder"});
    remote.m_panes->DeleteSelection();
    ASSERT_TRUE(remote.WaitIdle());
    EXPECT_FALSE(fs::exists(b->Native("work/gone.txt")));
    EXPECT_FALSE(fs::exists(b->Native("work/folder")));
    EXPECT_TRUE(fs::exists(b->Native("work/stays.txt")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return remote.Names() == std::set<std::string>{"stays.txt"}; }, kWaitMs));
}

// Types into the editor that an edit opened, and ends the edit with Enter.
void TypeIntoEditor(QAbstractItemView* view, const QString& text) {
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = view->viewport()->findChild<QLineEdit*>();
            return editor != nullptr && editor->isVisible();
        },
        10'000));
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
}

TEST_F(ExplorerE2e, RenameInPlaceAndNewFolderOnBothPcs) {
    struct Side {
        Window* m_window;
        HostPc* m_pc;
    };
    WriteFile(a->Native("work/old.txt"), 10, 1);
    WriteFile(b->Native("work/old.txt"), 10, 2);
    for (const Side& side : {Side{&local, a.get()}, Side{&remote, b.get()}}) {
        Window& window = *side.m_window;
        window.SelectPath({"My Computer", "C:", "work"});
        window.SelectRows({"old.txt"});
        QTest::keyClick(window.m_list, Qt::Key_F2);
        TypeIntoEditor(window.m_list, "new.txt");
        ASSERT_TRUE(window.Settle());
        EXPECT_TRUE(window.Shows("new.txt"));
        EXPECT_TRUE(fs::exists(side.m_pc->Native("work/new.txt")));
        EXPECT_FALSE(fs::exists(side.m_pc->Native("work/old.txt")));

        // An empty name is refused and changes nothing.
        window.SelectRows({"new.txt"});
        QTest::keyClick(window.m_list, Qt::Key_F2);
        TypeIntoEditor(window.m_list, "");
        EXPECT_EQ(TakeMessage(), "You must specify name!");
        EXPECT_TRUE(fs::exists(side.m_pc->Native("work/new.txt")));

        window.m_panes->MakeDirectory();
        TypeIntoEditor(window.m_list, "made");
        ASSERT_TRUE(window.WaitIdle());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return fs::is_directory(side.m_pc->Native("work/made")); }, kWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.Shows("made"); }, kWaitMs));
    }
    EXPECT_TRUE(opened.empty()) << "the Enter that ends an edit opens nothing ";
}

TEST_F(ExplorerE2e, OpeningAFileOfTheOtherPcFetchesItFirst) {
    WriteFile(b->Native("docs/report.pdf"), 300'000, 8);
    WriteFile(a->Native("docs/local.txt"), 30, 9);
    local.SelectPath({"My Computer", "C:", "docs"});
    local.SelectRows({"local.txt"});
    QTest::keyClick(local.m_list, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "C:\\docs\\local.txt");

    remote.SelectPath({"My Computer", "C:", "docs"});
    remote.SelectRows({"report.pdf"});
    QTest::keyClick(remote.m_list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, kWaitMs));
    EXPECT_EQ(Sha256Of(opened[1]), Sha256Of(b->Native("docs/report.pdf")));
    EXPECT_FALSE(a->m_clipboard.Snapshot().m_hasSelection) << "the clipboard is left as it was";
}

TEST_F(ExplorerE2e, KeysOpenGoUpSelectAllAndRefresh) {
    WriteFile(a->Native("work/one.txt"), 10, 1);
    local.SelectPath({"My Computer", "C:"});
    local.SelectRows({"work"});
    QTest::keyClick(local.m_list, Qt::Key_Return);
    ASSERT_TRUE(local.Settle());
    EXPECT_EQ(local.m_tree->currentIndex().data().toString(), "work");
    EXPECT_TRUE(local.Shows("one.txt"));

    WriteFile(a->Native("work/late.txt"), 10, 2);
    QTest::keyClick(local.m_list, Qt::Key_F5);
    ASSERT_TRUE(local.Settle());
    EXPECT_TRUE(local.Shows("late.txt")) << "F5 lists the folder again";

    QTest::keyClick(local.m_list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(local.m_list->selectionModel()->selectedRows().size(), 2);

    QTest::keyClick(local.m_list, Qt::Key_Backspace);
    ASSERT_TRUE(local.Settle());
    EXPECT_EQ(local.m_tree->currentIndex().data().toString(), "C:");
    QTest::keyClick(local.m_list, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(local.Settle());
    EXPECT_EQ(local.m_tree->currentIndex().data().toString(), "My Computer");
    EXPECT_TRUE(local.Shows("C:") && local.Shows("D:"));
}

TEST_F(ExplorerE2e, ADriveRefreshListsTheShownFolderOfThatDriveAgain) {
    fs::create_directories(a->Native("work"));
    const QModelIndex work = local.SelectPath({"My Computer", "C:", "work"});
    fs::create_directories(a->Native("work/arrived"));
    local.m_panes->DriveRefresh('D');
    ASSERT_TRUE(local.Settle());
    EXPECT_FALSE(local.Shows("arrived")) << "another drive's change leaves C: alone";
    local.m_panes->DriveRefresh('c');
    ASSERT_TRUE(local.Settle());
    EXPECT_TRUE(local.Shows("arrived"));
    EXPECT_TRUE(ChildNamed(local.m_tree->model(), work, "arrived").isValid());
}

TEST_F(ExplorerE2e, TheViewStylesShowOneListWithOneSelection) {
    WriteFile(a->Native("work/one.txt"), 10, 1);
    WriteFile(a->Native("work/two.txt"), 10, 2);
    local.SelectPath({"My Computer", "C:", "work"});
    local.SelectRows({"two.txt"});
    auto* icons = local.m_panes->List()->findChild<QListView*>("fileListIcons");
    auto* stack = qobject_cast<QStackedWidget*>(local.m_panes->List());
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), local.m_list);
    for (ui::ListStyle style :
         {ui::ListStyle::LargeIcons, ui::ListStyle::SmallIcons, ui::ListStyle::List}) {
        local.m_panes->SetListStyle(style);
        EXPECT_EQ(local.m_panes->CurrentListStyle(), style);
        EXPECT_EQ(stack->currentWidget(), icons);
        ASSERT_EQ(icons->selectionModel()->selectedRows().size(), 1);
        EXPECT_EQ(icons->selectionModel()->selectedRows().front().data().toString(), "two.txt");
    }
    EXPECT_EQ(icons->viewMode(), QListView::ListMode);
    local.m_panes->SetListStyle(ui::ListStyle::LargeIcons);
    EXPECT_EQ(icons->viewMode(), QListView::IconMode);

    // A row chosen in the icons is the selection the commands take.
    icons->selectionModel()->clear();
    Click(icons, icons->model()->index(0, 0));
    local.m_panes->CopySelection(false);
    const PendingTransfer pending = a->m_clipboard.Snapshot();
    ASSERT_EQ(pending.m_items.size(), 1u);
    EXPECT_EQ(pending.m_items[0].m_path,
              "C:\\work\\" + icons->model()->index(0, 0).data().toString().toStdString());
    local.m_panes->SetListStyle(ui::ListStyle::Details);
    EXPECT_EQ(stack->currentWidget(), local.m_list);
}

TEST_F(ExplorerE2e, ColumnClicksSortFoldersFirstAndSizesAsNumbers) {
    WriteFile(a->Native("work/b.txt"), 2'000'000, 1);
    WriteFile(a->Native("work/A.TXT"), 1'500'000, 2);
    fs::create_directories(a->Native("work/Z"));
    local.SelectPath({"My Computer", "C:", "work"});
    QHeaderView* header = local.m_list->header();
    const auto clickColumn = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    const auto order = [&] {
        std::vector<std::string> names;
        for (int row = 0; row < local.m_list->model()->rowCount(); ++row)
            names.push_back(local.m_list->model()->index(row, 0).data().toString().toStdString());
        return names;
    };
    clickColumn(0);
    EXPECT_EQ(order(), (std::vector<std::string>{"Z", "A.TXT", "b.txt"}));
    clickColumn(0);
    EXPECT_EQ(order(), (std::vector<std::string>{"b.txt", "A.TXT", "Z"}));
    clickColumn(1);
    EXPECT_EQ(order(), (std::vector<std::string>{"Z", "A.TXT", "b.txt"}));
    clickColumn(1);
    EXPECT_EQ(order(), (std::vector<std::string>{"b.txt", "A.TXT", "Z"}));
}

// Opens the context menu of `view` at `pos` as a right click does; the menu shown, or null.
QMenu* ContextMenu(QAbstractItemView* view, QPoint pos, const char* name) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view->viewport(), &event);
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMenu*>(widget);
                    shown != nullptr && shown->objectName() == name && shown->isVisible())
                    menu = shown;
            return menu != nullptr;
        },
        10'000);
    return menu;
}

std::map<QString, bool> EnabledActions(const QMenu* menu) {
    std::map<QString, bool> enabled;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            enabled[action->text()] = action->isEnabled();
    return enabled;
}

TEST_F(ExplorerE2e, ContextMenusEnableByWhatIsUnderTheClick) {
    WriteFile(b->Native("work/f.txt"), 10, 1);
    remote.SelectPath({"My Computer", "C:", "work"});
    remote.SelectRows({"f.txt"});
    QMenu* menu = ContextMenu(
        remote.m_list, remote.m_list->visualRect(remote.Row("f.txt")).center(), "listContextMenu");
    ASSERT_NE(menu, nullptr);
    // The remote menu: Copy, Paste, Delete, Rename (no Cut, no Open); nothing to paste yet.
    EXPECT_EQ(EnabledActions(menu),
              (std::map<QString, bool>{
                  {"32774", true}, {"32775", false}, {"32776", true}, {"32782", true}}));
    menu->close();

    const QModelIndex computer = local.SelectPath({"My Computer"});
    menu =
        ContextMenu(local.m_tree, local.m_tree->visualRect(computer).center(), "treeContextMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(EnabledActions(menu), (std::map<QString, bool>{{"32778", true},
                                                             {"32774", false},
                                                             {"32775", false},
                                                             {"32776", false},
                                                             {"32777", false}}));
    menu->close();

    const QModelIndex drive = local.SelectPath({"My Computer", "C:"});
    menu = ContextMenu(local.m_tree, local.m_tree->visualRect(drive).center(), "treeContextMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(EnabledActions(menu), (std::map<QString, bool>{{"32778", false},
                                                             {"32774", true},
                                                             {"32775", true},
                                                             {"32776", false},
                                                             {"32777", true}}));
    menu->close();
}

TEST_F(ExplorerE2e, TheRemoteTreeShowsTheSpecialFoldersTheOtherPcNamed) {
    WriteFile(b->Native("docs/letter.txt"), 10, 1);
    fs::create_directories(b->Native("desk/on desktop"));
    remoteFolders = {{kFolderDesktop, u"C:\\desk"}, {kFolderDocuments, u"C:\\docs"}};
    remote.m_panes->RemoteTreeRefresh();
    const QModelIndex documents = remote.SelectPath({"My Document"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return remote.Shows("letter.txt"); }, kWaitMs));
    const QModelIndex desktop = remote.SelectPath({"on desktop"});
    EXPECT_TRUE(desktop.isValid()) << "the Desktop root lists the other PC's desktop folder";
    remote.m_panes->RemoteTreeRefresh();
    ASSERT_TRUE(remote.Settle());
    int documentNodes = 0;
    const QAbstractItemModel* model = remote.m_tree->model();
    for (int row = 0; row < model->rowCount(model->index(0, 0)); ++row)
        documentNodes +=
            model->index(row, 0, model->index(0, 0)).data().toString() == "My Document";
    EXPECT_EQ(documentNodes, 1) << "a second refresh adds no second node";
    EXPECT_TRUE(documents.isValid());
}

} // namespace
} // namespace pontix::test
