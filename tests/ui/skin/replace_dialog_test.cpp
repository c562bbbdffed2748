// The replace confirmation: which buttons it shows, what each answer leaves in the flags,
// and the file details it shows.
#include "skin_fixture.h"
#include "ui/replace_dialog.h"
#include "ui/skinned_button.h"
#include "ui/skinned_static.h"

#include <QSignalSpy>
#include <QTest>

namespace pontix::ui::test {
namespace {

using ReplaceDialogTest = SkinTest;

constexpr const char* kMessage =
    "There is already a file called \"report.txt\" existed in this directory!\n"
    "Do you really want to replace the existing file\n\n"
    "Size: 1,024 Last write time: 2024-03-01 10:00\n"
    "With this file?\n"
    "Size: 2,048 Last write time: 2024-05-02 11:30";

TEST_F(ReplaceDialogTest, AnswersLeaveTheirFlags) {
    const struct {
        bool several;
        const char* button; // null: Escape
        ReplaceFlags before;
        int answer;
        ReplaceFlags after;
    } cases[] = {
        {false, "replaceYes", {}, 6, {false, true, false, false}},
        {false, "replaceNo", {false, true, false, false}, 7, {false, false, false, false}},
        {false, nullptr, {}, 2, {false, false, false, true}},
        {true, "replaceYes", {true, false, false, false}, 6, {true, true, false, false}},
        {true, "replaceNo", {true, true, true, false}, 7, {true, false, true, false}},
        {true, "replaceAll", {true, false, false, false}, 3, {true, false, true, false}},
        {true, "replaceCancelAll", {true, true, false, false}, 2, {true, true, false, true}},
        {true, nullptr, {true, false, false, false}, 2, {true, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.several << " " << (c.button ? c.button : "Escape"));
        ReplaceFlags flags = c.before;
        flags.m_severalFiles = c.several;
        ReplaceDialog dialog(nullptr, m_texts, flags);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.Ask(kMessage, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (c.button != nullptr) {
            auto* button = dialog.findChild<SkinnedButton*>(c.button);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.answer);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(flags.m_severalFiles, c.after.m_severalFiles);
        EXPECT_EQ(flags.m_yes, c.after.m_yes);
        EXPECT_EQ(flags.m_yesToAll, c.after.m_yesToAll);
        EXPECT_EQ(flags.m_cancelAll, c.after.m_cancelAll);
    }
}

TEST_F(ReplaceDialogTest, AllButtonsOnlyForSeveralFiles) {
    for (const bool several : {false, true}) {
        SCOPED_TRACE(several);
        ReplaceFlags flags;
        flags.m_severalFiles = several;
        ReplaceDialog dialog(nullptr, m_texts, flags);
        dialog.Ask(kMessage, true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(dialog.findChild<SkinnedButton*>("replaceYes")->isVisible());
        EXPECT_TRUE(dialog.findChild<SkinnedButton*>("replaceNo")->isVisible());
        EXPECT_EQ(dialog.findChild<SkinnedButton*>("replaceAll")->isVisible(), several);
        EXPECT_EQ(dialog.findChild<SkinnedButton*>("replaceCancelAll")->isVisible(), several);
        SaveScreenshot(dialog, several ? "replace_dialog_several" : "replace_dialog_one");
        dialog.done(0);
    }
}

TEST_F(ReplaceDialogTest, ShowsTheQuestionAndNamesTheThirdButton) {
    ReplaceFlags flags;
    flags.m_severalFiles = true;
    ReplaceDialog dialog(nullptr, m_texts, flags);
    EXPECT_EQ(dialog.windowTitle(), "Confirm Replace File");
    dialog.Ask(kMessage, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.findChild<SkinnedStatic*>("replaceMessage")->text(), kMessage);
    EXPECT_EQ(dialog.findChild<SkinnedButton*>("replaceYes")->text(), "Yes");
    EXPECT_EQ(dialog.findChild<SkinnedButton*>("replaceNo")->text(), "No");
    EXPECT_EQ(dialog.findChild<SkinnedButton*>("replaceAll")->text(), "Replace All");
    EXPECT_EQ(dialog.findChild<SkinnedButton*>("replaceCancelAll")->text(), "Cancel All");
    // The whole question fits: its last line is inside the dialog's content.
    auto* message = dialog.findChild<SkinnedStatic*>("replaceMessage");
    EXPECT_GE(message->height(), message->sizeHint().height());
    dialog.done(0);

    dialog.Ask("is read-only file. Are you sure you want to delete it?", false);
    EXPECT_EQ(dialog.findChild<SkinnedButton*>("replaceAll")->text(), "Delete All");
    dialog.done(0);
}

} // namespace
} // namespace pontix::ui::test
