// The network password dialog: masked password, the names shown, and the answer.
#include "skin_fixture.h"
#include "ui/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace pontix::ui::test {
namespace {

using PasswordDialogTest = SkinTest;

TEST_F(PasswordDialogTest, AsksWithAMaskedPasswordAndHandsItOverOnce) {
    PasswordDialog dialog(nullptr, m_texts);
    EXPECT_EQ(dialog.windowTitle(), "Input Network Password");
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.Ask("\\\\FILESERVER", "alice");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* password = dialog.findChild<QLineEdit*>("passwordPassword");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(dialog.findChild<QLabel*>("passwordServer")->text(), "\\\\FILESERVER");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("passwordUser")->text(), "alice");
    SaveScreenshot(dialog, "password_dialog");

    QTest::keyClicks(password, "s3cret");
    QTest::mouseClick(dialog.findChild<QPushButton*>("passwordOk"), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
    EXPECT_EQ(dialog.UserName(), "alice");
    EXPECT_EQ(dialog.TakePassword(), "s3cret");
    EXPECT_EQ(dialog.TakePassword(), "");
}

TEST_F(PasswordDialogTest, CancelRejectsAndAskingAgainForgetsTheLastPassword) {
    PasswordDialog dialog(nullptr, m_texts);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.Ask("\\\\A", "bob");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.findChild<QLineEdit*>("passwordPassword"), "typed");
    QTest::mouseClick(dialog.findChild<QPushButton*>("passwordCancel"), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
    dialog.Ask("\\\\A", "bob");
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("passwordPassword")->text().isEmpty());
    dialog.done(0);
}

} // namespace
} // namespace pontix::ui::test
