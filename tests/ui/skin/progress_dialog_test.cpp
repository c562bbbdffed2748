// The progress dialog: its cancel request, its time and amount lines and its bar.
#include "skin_fixture.h"
#include "ui/progress_dialog.h"
#include "ui/progress_dialog_text.h"
#include "ui/skinned_button.h"
#include "ui/skinned_progress_bar.h"
#include "ui/skinned_static.h"

#include <QTest>
#include <atomic>

namespace pontix::ui::test {
namespace {

class ProgressDialogTest : public SkinTest {
protected:
    void SetUp() override {
        m_dialog.Begin();
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    }
    QString Amount() { return m_dialog.findChild<SkinnedStatic*>("progressAmount")->text(); }
    SkinnedProgressBar* Bar() { return m_dialog.findChild<SkinnedProgressBar*>("progressBar"); }

    std::atomic<bool> m_cancel{true};
    ProgressDialog m_dialog{nullptr, m_texts, m_cancel};
};

TEST_F(ProgressDialogTest, BeginClearsAndCancelSetsTheCancelRequest) {
    EXPECT_FALSE(m_dialog.Cancelled());
    EXPECT_EQ(m_dialog.windowTitle(), "Progress Information");
    EXPECT_EQ(m_dialog.findChild<SkinnedStatic*>("progressItem")->text(),
              "Processing, please wait...");
    auto* cancel = m_dialog.findChild<SkinnedButton*>("progressCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(m_cancel.load());
    EXPECT_TRUE(m_dialog.Cancelled());
    EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(ProgressDialogTest, AltCSetsTheCancelRequestWithoutClosing) {
    m_dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog));
    QTest::keyClick(&m_dialog, Qt::Key_Escape);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_FALSE(m_cancel.load());
    QTest::keyClick(&m_dialog, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(m_cancel.load());
    EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(ProgressDialogTest, CountsShowTheShareDone) {
    m_dialog.SetItem("Copy \"a.txt\" in progress...", false);
    m_dialog.SetCounts(3, 12);
    // The refresh timer writes the line.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Amount().contains(" Seconds , 25.00 % 6 Mbytes"); }, 10000))
        << Amount().toStdString();
    EXPECT_EQ(Bar()->value(), 250);
    m_dialog.SetSecondLine("second line");
    SaveScreenshot(m_dialog, "progress_dialog");
}

TEST_F(ProgressDialogTest, FileTransferShowsBytesAndSize) {
    m_dialog.SetItem("Copy \"big.iso\" in progress...", true);
    EXPECT_EQ(Amount(), " 0.0 Seconds ");
    EXPECT_EQ(Bar()->value(), 0);
    m_dialog.SetTransfer(512, 1024, 2048);
    m_dialog.Refresh();
    EXPECT_TRUE(Amount().endsWith(" Seconds , 50.00 % 2.000 Kbytes")) << Amount().toStdString();
    EXPECT_EQ(Bar()->value(), 500);
}

TEST_F(ProgressDialogTest, WithoutMeasureTheBarKeepsMovingAndWraps) {
    m_dialog.SetItem("Delete \"x\" in progress...", false);
    m_dialog.Refresh();
    EXPECT_EQ(Bar()->value(), 1);
    m_dialog.Refresh();
    EXPECT_EQ(Bar()->value(), 2);
    Bar()->setValue(1000);
    m_dialog.Refresh();
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_TRUE(Amount().endsWith(" Seconds ")) << Amount().toStdString();
}

TEST(ProgressDialogText, Lines) {
    EXPECT_EQ(ProgressCountLine(1.5, 3, 12), " 1.5 Seconds , 25.00 % 6 Mbytes");
    EXPECT_EQ(ProgressCountLine(0.0, 1, 4), " 0.0 Seconds , 25.00 % ");
    EXPECT_EQ(ProgressCountLine(12.25, 5, 5), "12.2 Seconds , 100.00 % ");
    EXPECT_EQ(ProgressElapsedText(3.04), " 3.0 Seconds ");
    EXPECT_EQ(ProgressTransferLine(2.0, 1, 3, 100), " 2.0 Seconds , 33.33 % 100 bytes");
}

TEST(ProgressDialogText, Amounts) {
    const struct {
        uint64_t size;
        const char* text;
    } cases[] = {{0, " "},
                 {1, "1 bytes"},
                 {1023, "1023 bytes"},
                 {1024, "1.000 Kbytes"},
                 {1536, "1.500 Kbytes"},
                 {1048575, "1023.999 Kbytes"},
                 {1048576, "1.000 Mbytes"},
                 {1073741823, "1024.000 Mbytes"},
                 {1073741824, "1.000 Gbytes"},
                 {5ull << 40, "5120.000 Gbytes"}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgressAmountText(c.size), c.text) << c.size;
}

TEST(ProgressDialogText, BarPositions) {
    EXPECT_EQ(ProgressBarPosition(3, 12), 250);
    EXPECT_EQ(ProgressBarPosition(0, 12), 0);
    EXPECT_EQ(ProgressBarPosition(12, 12), 1000);
    EXPECT_EQ(ProgressBarPosition(13, 12), 1000);
    EXPECT_EQ(ProgressBarPosition(5, 0), 0);
}

} // namespace
} // namespace pontix::ui::test
