// The skinned dialogs of the running explorer over a real engine pair: the progress dialog of
// a copy to the other PC and its Cancel, and the replace confirmation of a group of files,
// each answered by clicking the dialog's buttons.
#include "frame_fixture.h"
#include "ui/item_views.h"
#include "ui/progress_dialog.h"
#include "ui/replace_dialog.h"
#include "ui/screenshot.h"
#include "ui/skinned_button.h"
#include "ui/skinned_static.h"

#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace pontix::test {
namespace {

std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class DialogsE2e : public FrameTest {
protected:
    DialogsE2e() {
        m_realPanes = true;
        // Slow enough that a big file is still on its way when Cancel is pressed.
        m_bridgeOptions = {"--rate", "2000000"};
    }

    void SetUp() override { SetUpWithBothExplorers(); }

    // Clicks down the tree from the Desktop to C: and `folder`, waiting for each listing.
    void ShowFolder(bool remote, const QString& folder) {
        // The window listed its drives before the test made its folders.
        Panes(remote).Refresh();
        ASSERT_TRUE(Idle(remote));
        const QModelIndex at = ExpandPath(Tree(remote), {"My Computer", "C:", folder}, kWaitMs);
        ASSERT_TRUE(at.isValid());
        Click(Tree(remote), at);
        ASSERT_TRUE(Idle(remote));
    }
    // Selects these rows of this PC's list and copies them.
    void CopyRows(const std::vector<QString>& names) {
        QTreeView* list = List(false);
        for (std::size_t i = 0; i < names.size(); ++i) {
            QModelIndex row;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    row = ChildNamed(list->model(), {}, names[i]);
                    return row.isValid();
                },
                kWaitMs))
                << names[i].toStdString();
            Click(list, row, i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        }
        Panes(false).CopySelection(false);
    }
    template <typename T> T* Shown(const char* name) {
        T* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = Frame().findChild<T*>(name);
                return found != nullptr && found->isVisible();
            },
            kWaitMs);
        return found;
    }
    // Closes the message the copy ends with (its error), if one comes.
    QString TakeMessage() {
        QString text;
        (void)QTest::qWaitFor(
            [&] {
                auto* box = Frame().findChild<QMessageBox*>("questionBox");
                if (box == nullptr || !box->isVisible())
                    return false;
                text = box->text();
                box->button(QMessageBox::Ok)->click();
                return true;
            },
            10'000);
        return text;
    }
};

TEST_F(DialogsE2e, CancelDuringACopyLeavesNothingOnTheOtherPcAndTheLinkWorking) {
    WriteFile(m_pcA.c / "src" / "big.bin", std::string(24 << 20, 'x'));
    WriteFile(m_pcA.c / "src" / "after.txt", "after the cancel");
    fs::create_directories(m_pcB.c / "in");
    ShowFolder(false, "src");
    ShowFolder(true, "in");
    CopyRows({"big.bin"});
    Panes(true).Paste();

    auto* dialog = Shown<ui::ProgressDialog>("progressDialog");
    ASSERT_NE(dialog, nullptr);
    auto* item = dialog->findChild<ui::SkinnedStatic*>("progressItem");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->text().contains("big.bin"); }, kWaitMs));
    EXPECT_EQ(dialog->windowTitle(), "Progress Information");
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The bar moves within the file, block by block, long before the file is done.
    auto* bar = dialog->findChild<QProgressBar*>("progressBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, kWaitMs));
    ui::test::SaveScreenshot(*dialog, "progress_dialog_copy");
    QTest::mouseClick(dialog->findChild<ui::SkinnedButton*>("progressCancel"), Qt::LeftButton);

    EXPECT_EQ(TakeMessage(), "User Abort !!");
    ASSERT_TRUE(Idle(true));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Frame().findChild<ui::ProgressDialog*>("progressDialog") == nullptr; },
        kWaitMs));
    // Neither the file nor its hidden staging file stays behind.
    EXPECT_TRUE(QTest::qWaitFor([&] { return NamesIn(m_pcB.c / "in").empty(); }, kWaitMs))
        << *NamesIn(m_pcB.c / "in").begin();

    // The link goes on: the next copy arrives whole.
    ShowFolder(false, "src");
    CopyRows({"after.txt"});
    Panes(true).Paste();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ReadWhole(m_pcB.c / "in" / "after.txt") == "after the cancel"; }, kWaitMs));
    EXPECT_TRUE(Idle(true));
}

TEST_F(DialogsE2e, TheSessionEndingDuringACopyCancelsItAndCloses) {
    WriteFile(m_pcA.c / "src" / "big.bin", std::string(24 << 20, 'x'));
    fs::create_directories(m_pcB.c / "in");
    ShowFolder(false, "src");
    ShowFolder(true, "in");
    CopyRows({"big.bin"});
    Panes(true).Paste();
    auto* dialog = Shown<ui::ProgressDialog>("progressDialog");
    ASSERT_NE(dialog, nullptr);
    auto* item = dialog->findChild<ui::SkinnedStatic*>("progressItem");
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->text().contains("big.bin"); }, kWaitMs));

    // What a termination signal does when the session ends.
    m_instance->RequestClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame().IsClosed(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return NamesIn(m_pcB.c / "in").empty(); }, kWaitMs))
        << *NamesIn(m_pcB.c / "in").begin();
}

TEST_F(DialogsE2e, EachReplaceAnswerDoesWhatItSaysForTheOneTransfer) {
    const std::vector<QString> names = {"a.txt", "b.txt", "c.txt", "d.txt"};
    for (const QString& name : names) {
        WriteFile(m_pcA.c / "src" / name.toStdString(), "new " + name.toStdString());
        WriteFile(m_pcB.c / "in" / name.toStdString(), "old " + name.toStdString());
    }
    auto content = [&](const QString& name) {
        return ReadWhole(m_pcB.c / "in" / name.toStdString()).substr(0, 3);
    };
    ShowFolder(false, "src");
    ShowFolder(true, "in");

    // Answers each question by the file it names: the first Replace All answers the rest.
    auto answer = [&](const std::map<QString, const char*>& buttons, const char* otherwise,
                      int expectedQuestions, bool screenshot) {
        Panes(true).Paste();
        int asked = 0;
        for (; asked < expectedQuestions; ++asked) {
            auto* dialog = Shown<ui::ReplaceDialog>("replaceDialog");
            ASSERT_NE(dialog, nullptr) << "question " << asked + 1;
            EXPECT_EQ(dialog->windowTitle(), "Confirm Replace File");
            EXPECT_TRUE(dialog->findChild<ui::SkinnedButton*>("replaceAll")->isVisible());
            EXPECT_EQ(dialog->findChild<ui::SkinnedButton*>("replaceAll")->text(), "Replace All");
            if (screenshot && asked == 0)
                ui::test::SaveScreenshot(*dialog, "replace_dialog_copy");
            const QString text = dialog->findChild<ui::SkinnedStatic*>("replaceMessage")->text();
            const char* button = otherwise;
            for (const auto& [name, pressed] : buttons)
                if (text.contains(name))
                    button = pressed;
            const QPointer<ui::ReplaceDialog> answered(dialog);
            QTest::mouseClick(dialog->findChild<ui::SkinnedButton*>(button), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered.isNull(); }, kWaitMs));
        }
    };

    // Yes replaces, No keeps, Replace All replaces this one and the rest without asking.
    CopyRows(names);
    answer({{"a.txt", "replaceYes"}, {"b.txt", "replaceNo"}}, "replaceAll", 3, true);
    ASSERT_TRUE(Idle(true));
    EXPECT_EQ(Frame().findChild<ui::ReplaceDialog*>("replaceDialog"), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return content("c.txt") == "new"; }, kWaitMs));
    EXPECT_EQ(content("a.txt"), "new");
    EXPECT_EQ(content("b.txt"), "old");
    EXPECT_EQ(content("d.txt"), "new");

    // Replace All lasted that transfer only: the next one asks again, and Cancel All stops it.
    WriteFile(m_pcB.c / "in" / "a.txt", "old a.txt");
    ShowFolder(false, "src");
    CopyRows(names);
    answer({}, "replaceCancelAll", 1, false);
    EXPECT_EQ(TakeMessage(), "User Abort !!");
    ASSERT_TRUE(Idle(true));
    EXPECT_EQ(Frame().findChild<ui::ReplaceDialog*>("replaceDialog"), nullptr);
    EXPECT_EQ(content("a.txt"), "old") << "nothing is copied once Cancel All was pressed";
    EXPECT_EQ(content("b.txt"), "old");
    EXPECT_EQ(NamesIn(m_pcB.c / "in"), (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

} // namespace
} // namespace pontix::test
