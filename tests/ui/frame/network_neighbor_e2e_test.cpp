// Network Neighbor in the running explorer over a real engine pair and a real Samba server on
// 127.0.0.1: the computer named in the "NetworkServers" setting lists its shares, a share its
// folders and files; a file goes from a share's folder to the other PC and back by copy and
// paste; the protected share asks for a logon in the window's password dialog.
#include "frame_fixture.h"
#include "support/samba_server.h"
#include "tree_image.h"
#include "ui/folder_tree_model.h"
#include "ui/item_views.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <memory>
#include <set>

namespace pontix::test {
namespace {

std::set<std::string> RowsOf(const QAbstractItemModel* model, int column = 0) {
    std::set<std::string> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.insert(model->index(row, column).data().toString().toStdString());
    return rows;
}

class NetworkNeighborE2e : public FrameTest {
protected:
    static void SetUpTestSuite() { s_server = SambaServer::Start(s_why).release(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    NetworkNeighborE2e() { m_realPanes = true; }

    void SetUp() override {
        if (m_listServer && s_server == nullptr)
            GTEST_SKIP() << "no Samba server for the network tests: " << s_why;
        if (m_listServer)
            m_pcA.WriteRegistry("", "[Software\\Pontix\\6611\\Pontix]\n\"NetworkServers\"=\"" +
                                        s_server->Server() + ";" + kNobody + "\"\n");
        SetUpWithBothExplorers();
    }

    void TearDown() override {
        // A question still open would keep the worker waiting.
        if (m_window)
            if (auto* dialog = Frame().findChild<QDialog*>("passwordDialog"))
                dialog->reject();
        FrameTest::TearDown();
    }

    // Expands the tree from the Desktop down to the last of `names` and clicks that node.
    QModelIndex Open(bool remote, const QStringList& names) {
        const QModelIndex at = ExpandPath(Tree(remote), names, kWaitMs);
        if (at.isValid())
            Click(Tree(remote), at);
        return at;
    }
    bool ListShows(bool remote, const std::string& name) {
        return QTest::qWaitFor([&] { return RowsOf(List(remote)->model()).count(name) != 0; },
                               kWaitMs);
    }
    void ClickRow(bool remote, const QString& name) {
        QModelIndex row;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                row = ChildNamed(List(remote)->model(), {}, name);
                return row.isValid();
            },
            kWaitMs))
            << name.toStdString();
        Click(List(remote), row);
    }
    QDialog* PasswordDialog() {
        QDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = Frame().findChild<QDialog*>("passwordDialog");
                return dialog != nullptr && dialog->isVisible();
            },
            kWaitMs);
        return dialog;
    }
    QString Server() const { return QString::fromStdString(s_server->Server()); }
    static void Write(const fs::path& file, const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    static bool MessageShown() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible())
                return true;
        return false;
    }

    // Nothing listens on port 9 of this machine.
    static constexpr const char* kNobody = "127.0.0.1:9";
    bool m_listServer = true; // the test server (and kNobody) go into "NetworkServers"
    static inline SambaServer* s_server = nullptr;
    static inline std::string s_why;
};

TEST_F(NetworkNeighborE2e, AShareFolderListsInTheTreeAndAFileCopiesToTheOtherPcAndBack) {
    std::string content;
    for (int i = 0; i < 300'000; ++i)
        content += static_cast<char>('a' + static_cast<unsigned>(i) * 7919u % 26);
    Write(s_server->Pub() / "docs" / "report.bin", content);
    Write(s_server->Pub() / "docs" / "inner" / "note.txt", "note");
    Write(s_server->Pub() / "docs" / "dragged.txt", "dragged to the other PC");
    fs::create_directories(m_pcB.c / "in");

    // The computer of the setting, under Network Neighbor, lists its disk shares.
    const QModelIndex server = Open(false, {"Network Neighbor", Server()});
    ASSERT_TRUE(server.isValid());
    ASSERT_TRUE(ListShows(false, "pub"));
    EXPECT_EQ(RowsOf(List(false)->model()), (std::set<std::string>{"pub", "secret"}));
    EXPECT_EQ(RowsOf(List(false)->model(), 1), (std::set<std::string>{"Public files", ""}));
    EXPECT_EQ(List(false)->model()->headerData(1, Qt::Horizontal).toString(), "Comment");
    EXPECT_EQ(server.data(ui::FolderTreeModel::kImageRole).toInt(), 17);

    // A share's folders are tree nodes and rows like those of a disk.
    const QModelIndex docs = Open(false, {"Network Neighbor", Server(), "pub", "docs"});
    ASSERT_TRUE(docs.isValid());
    EXPECT_EQ(docs.parent().data(ui::FolderTreeModel::kImageRole).toInt(), 18);
    EXPECT_EQ(docs.data(Qt::ToolTipRole).toString(), "\\\\" + Server() + "\\pub\\docs");
    ASSERT_TRUE(ListShows(false, "report.bin"));
    EXPECT_EQ(RowsOf(List(false)->model()),
              (std::set<std::string>{"dragged.txt", "inner", "report.bin"}));

    // Copy in the share's folder, paste on the other PC.
    Open(true, {"My Computer", "C:", "in"});
    ASSERT_TRUE(Idle(true));
    ClickRow(false, "report.bin");
    Panes(false).CopySelection(false);
    Panes(true).Paste();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return fs::exists(m_pcB.c / "in" / "report.bin") &&
                   fs::file_size(m_pcB.c / "in" / "report.bin") == content.size();
        },
        kWaitMs));
    ASSERT_TRUE(Idle(true));
    EXPECT_EQ(Sha256Of(m_pcB.c / "in" / "report.bin"),
              Sha256Of(s_server->Pub() / "docs" / "report.bin"));

    // A row of the share's folder dropped on a folder of the other PC's tree.
    ClickRow(false, "dragged.txt");
    std::unique_ptr<QMimeData> drag(
        List(false)->model()->mimeData(List(false)->selectionModel()->selectedIndexes()));
    ASSERT_NE(drag, nullptr);
    const QModelIndex in = ExpandPath(Tree(true), {"My Computer", "C:", "in"}, kWaitMs);
    ASSERT_TRUE(
        DeliverDrop(drag.get(), Tree(true)->viewport(), Tree(true)->visualRect(in).center()));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fs::exists(m_pcB.c / "in" / "dragged.txt"); }, kWaitMs));
    ASSERT_TRUE(Idle(true) && Idle(false));
    EXPECT_EQ(Sha256Of(m_pcB.c / "in" / "dragged.txt"),
              Sha256Of(s_server->Pub() / "docs" / "dragged.txt"));

    // And back: a file of the other PC pasted on the share's folder node.
    Write(m_pcB.c / "in" / "back.txt", "from the other PC");
    ASSERT_TRUE(ListShows(true, "report.bin"));
    Panes(true).Refresh();
    ClickRow(true, "back.txt");
    Panes(true).CopySelection(false);
    const QModelIndex inner = Open(false, {"Network Neighbor", Server(), "pub", "docs", "inner"});
    ASSERT_TRUE(inner.isValid());
    ASSERT_TRUE(ListShows(false, "note.txt"));
    Panes(false).Paste();
    ASSERT_TRUE(ListShows(false, "back.txt")) << "the share's folder is listed again";
    ASSERT_TRUE(Idle(false));
    EXPECT_EQ(Sha256Of(s_server->Pub() / "docs" / "inner" / "back.txt"),
              Sha256Of(m_pcB.c / "in" / "back.txt"));
    EXPECT_FALSE(MessageShown());
}

TEST_F(NetworkNeighborE2e, TheProtectedShareAsksForALogonAndCancelGoesBackToTheComputer) {
    Write(s_server->Secret() / "plans.txt", "secret plans");

    const QModelIndex secret = Open(false, {"Network Neighbor", Server(), "secret"});
    ASSERT_TRUE(secret.isValid());
    QDialog* dialog = PasswordDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("passwordCancel")->click();
    // Cancel: the computer is selected again and shows its shares; nothing is reported.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Tree(false)->currentIndex().data().toString() == Server(); }, kWaitMs));
    ASSERT_TRUE(ListShows(false, "secret"));
    EXPECT_FALSE(MessageShown());

    ASSERT_TRUE(Open(false, {"Network Neighbor", Server(), "secret"}).isValid());
    dialog = PasswordDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("passwordUser")
        ->setText(QString::fromStdString(s_server->User()));
    QTest::keyClicks(dialog->findChild<QLineEdit*>("passwordPassword"), SambaServer::kPassword);
    dialog->findChild<QPushButton*>("passwordOk")->click();
    ASSERT_TRUE(ListShows(false, "plans.txt"));
    EXPECT_EQ(Tree(false)->currentIndex().data().toString(), "secret");
}

TEST_F(NetworkNeighborE2e, AComputerThatDoesNotAnswerStaysEmptyWithoutAnError) {
    const QModelIndex neighbor = Open(false, {"Network Neighbor"});
    ASSERT_TRUE(neighbor.isValid());
    const QAbstractItemModel* model = Tree(false)->model();
    // The setting's computers follow the browse results, in the setting's order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(neighbor) == 2; }, kWaitMs));
    EXPECT_EQ(model->index(0, 0, neighbor).data().toString(), Server());
    EXPECT_EQ(model->index(1, 0, neighbor).data().toString(), kNobody);
    EXPECT_EQ(RowsOf(List(false)->model()), (std::set<std::string>{s_server->Server(), kNobody}));

    for (int visit = 0; visit < 2; ++visit) {
        const QModelIndex nobody = Open(false, {"Network Neighbor", kNobody});
        ASSERT_TRUE(nobody.isValid()) << "visit " << visit;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->hasChildren(nobody); }, kWaitMs));
        EXPECT_EQ(List(false)->model()->rowCount(), 0);
        EXPECT_FALSE(MessageShown());
        Click(Tree(false), neighbor);
    }
}

class NetworkNeighborWithoutServers : public NetworkNeighborE2e {
protected:
    // No server: nothing is configured and nothing answers browsing on this machine.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    NetworkNeighborWithoutServers() { m_listServer = false; }
};

TEST_F(NetworkNeighborWithoutServers, NothingToBrowseShowsAnEmptyNodeAndNoError) {
    const QModelIndex neighbor = Open(false, {"Network Neighbor"});
    ASSERT_TRUE(neighbor.isValid());
    const QAbstractItemModel* model = Tree(false)->model();
    // Once listed, the node has no children and no expander.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->hasChildren(neighbor); }, kWaitMs));
    EXPECT_EQ(model->rowCount(neighbor), 0);
    EXPECT_EQ(List(false)->model()->rowCount(), 0);
    EXPECT_EQ(List(false)->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(List(false)->model()->headerData(1, Qt::Horizontal).toString(), "Comment");
    EXPECT_FALSE(MessageShown());
}

} // namespace
} // namespace pontix::test
