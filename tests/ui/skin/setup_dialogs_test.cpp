// The two small skinned dialogs: Setup ("Share as Read Only", OK, Cancel) and Network Option
// ("Switch as a Router", Switch, Cancel), answered by clicks.
#include "skin_fixture.h"
#include "ui/network_option_dialog.h"
#include "ui/setup_dialog.h"
#include "ui/skinned_button.h"
#include "ui/skinned_check_box.h"

#include <QSignalSpy>
#include <QTest>

namespace pontix::ui::test {
namespace {

using SetupDialogsTest = SkinTest;

TEST_F(SetupDialogsTest, SetupShowsTheStoredFlagAndAnswersWithTheBox) {
    const struct {
        bool stored;
        bool click; // on the check box
        const char* button;
        int result;
        bool readOnly;
    } cases[] = {
        {false, true, "setupOk", QDialog::Accepted, true},
        {true, true, "setupOk", QDialog::Accepted, false},
        {true, false, "setupOk", QDialog::Accepted, true},
        {false, true, "setupCancel", QDialog::Rejected, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << c.click << " " << c.button);
        SetupDialog dialog(c.stored, m_texts, nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Arvelle Setup");
        auto* box = dialog.findChild<SkinnedCheckBox*>("shareReadOnly");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Share as Read Only");
        EXPECT_EQ(dialog.findChild<SkinnedButton*>("setupOk")->text(), "OK");
        EXPECT_EQ(dialog.findChild<SkinnedButton*>("setupCancel")->text(), "Cancel");
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.ReadOnly(), c.stored);
        if (c.click)
            QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<SkinnedButton*>(c.button), Qt::LeftButton);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.result);
        EXPECT_EQ(dialog.ReadOnly(), c.readOnly);
    }
}

TEST_F(SetupDialogsTest, NetworkOptionSwitchesAsRouterOnlyWhereTheSystemCanRoute) {
    const struct {
        bool routerAllowed;
        const char* button;
        int result;
        bool asRouter;
    } cases[] = {
        {true, "networkSwitch", QDialog::Accepted, true},
        {true, "networkCancel", QDialog::Rejected, true},
        {false, "networkSwitch", QDialog::Accepted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.routerAllowed << " " << c.button);
        NetworkOptionDialog dialog(c.routerAllowed, m_texts, nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Network Option");
        auto* box = dialog.findChild<SkinnedCheckBox*>("switchAsRouter");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Switch as a Router");
        EXPECT_EQ(box->isEnabled(), c.routerAllowed);
        EXPECT_EQ(dialog.findChild<SkinnedButton*>("networkSwitch")->text(), "Switch");
        EXPECT_EQ(dialog.findChild<SkinnedButton*>("networkCancel")->text(), "Cancel");
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_FALSE(dialog.AsRouter());
        // A disabled box takes no click.
        QTest::mouseClick(box, Qt::LeftButton);
        if (c.routerAllowed)
            SaveScreenshot(dialog, "network_option_dialog");
        QTest::mouseClick(dialog.findChild<SkinnedButton*>(c.button), Qt::LeftButton);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.result);
        EXPECT_EQ(dialog.AsRouter(), c.asRouter);
    }
}

} // namespace
} // namespace pontix::ui::test
