// The skinned button's states and their cells, the check box's tick and check-state query,
// and the skinned progress bar's height and fill.
#include "skin_fixture.h"
#include "ui/skin_images.h"
#include "ui/skinned_button.h"
#include "ui/skinned_check_box.h"
#include "ui/skinned_dialog.h"
#include "ui/skinned_progress_bar.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

namespace pontix::ui::test {
namespace {

using SkinnedControlsTest = SkinTest;

// A dialog holding one control at a fixed place and size.
template <typename Control> struct Placed {
    SkinnedDialog dialog{nullptr};
    Control* control;

    template <typename... Args> Placed(QSize size, Args&&... args) {
        control = new Control(std::forward<Args>(args)..., &dialog);
        dialog.resize(size + QSize(60, 80));
        control->setGeometry(QRect(QPoint(20, 40), size));
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
};

void Enter(QWidget& widget) {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&widget, &event);
}

void Leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// The button shows its state's cell: a top-left corner pixel, a bottom-right corner pixel
// and the middle, stretched from the cell's centre pixel.
void ExpectButtonCell(SkinnedButton& button, int state) {
    const QImage shown = Grab(button);
    const QImage& skin = SkinButtonImage();
    const int cell = state * 35;
    const int w = button.width();
    const int h = button.height();
    EXPECT_EQ(shown.pixel(3, 3), skin.pixel(cell + 3, 3)) << "state " << state;
    EXPECT_EQ(shown.pixel(w - 2, h - 3), skin.pixel(cell + 18 + 13, 16 + 10)) << "state " << state;
    EXPECT_EQ(shown.pixel(20, h / 2), skin.pixel(cell + 16, 14)) << "state " << state;
}

TEST_F(SkinnedControlsTest, ButtonFollowsHoverPressAndDisable) {
    Placed<SkinnedButton> placed(QSize(110, 40), QString("Button"));
    SkinnedButton& button = *placed.control;
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    SaveScreenshot(button, "skinned_button_normal");
    EXPECT_EQ(button.VisualState(), SkinnedButton::kNormal);
    ExpectButtonCell(button, SkinnedButton::kNormal);

    Enter(button);
    EXPECT_EQ(button.VisualState(), SkinnedButton::kHover);
    ExpectButtonCell(button, SkinnedButton::kHover);

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(button.VisualState(), SkinnedButton::kPressed);
    ExpectButtonCell(button, SkinnedButton::kPressed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(button.VisualState(), SkinnedButton::kNormal);
    EXPECT_EQ(clicks, 1);

    Enter(button);
    Leave(button);
    EXPECT_EQ(button.VisualState(), SkinnedButton::kNormal);

    button.setEnabled(false);
    EXPECT_EQ(button.VisualState(), SkinnedButton::kDisabled);
    ExpectButtonCell(button, SkinnedButton::kDisabled);
    Enter(button);
    EXPECT_EQ(button.VisualState(), SkinnedButton::kDisabled);
    button.setEnabled(true);
    EXPECT_EQ(button.VisualState(), SkinnedButton::kNormal);
}

TEST_F(SkinnedControlsTest, DisabledParentDrawsTheDisabledCell) {
    Placed<SkinnedButton> placed(QSize(90, 30), QString("Off"));
    placed.dialog.setEnabled(false);
    ExpectButtonCell(*placed.control, SkinnedButton::kDisabled);
}

TEST_F(SkinnedControlsTest, CheckStateQueryTakesOnlyZeroAndOne) {
    const struct {
        int initial;
        int set;
        int expected;
    } cases[] = {{0, 1, 1}, {1, 0, 0}, {1, 1, 1},  {0, 0, 0},
                 {0, 2, 0}, {1, 2, 1}, {1, -1, 1}, {0, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.initial << " set " << c.set);
        SkinnedCheckBox box("Box", nullptr);
        box.SetCheckState(c.initial);
        box.SetCheckState(c.set);
        EXPECT_EQ(box.CheckState(), c.expected);
    }
}

TEST_F(SkinnedControlsTest, CheckBoxTicksOnPressAndOnSpaceDown) {
    Placed<SkinnedCheckBox> placed(QSize(160, 25), QString("Tick me"));
    SkinnedCheckBox& box = *placed.control;
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(box.CheckState(), 1);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(box.CheckState(), 1);
    SaveScreenshot(box, "skinned_check_box");

    box.setFocus();
    QTest::keyPress(&box, Qt::Key_Space);
    EXPECT_EQ(box.CheckState(), 0);
    QTest::keyRelease(&box, Qt::Key_Space);
    EXPECT_EQ(box.CheckState(), 0);

    Enter(box);
    EXPECT_TRUE(box.Hovered());
    Leave(box);
    EXPECT_FALSE(box.Hovered());
}

TEST_F(SkinnedControlsTest, CheckBoxShowsTheGlyphOfItsState) {
    const struct {
        bool enabled;
        int tick;
        int cell;
    } cases[] = {{true, 0, 0}, {true, 1, 22}, {false, 0, 44}, {false, 1, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " tick " << c.tick);
        Placed<SkinnedCheckBox> placed(QSize(150, 31), QString("Glyph"));
        placed.control->SetCheckState(c.tick);
        placed.control->setEnabled(c.enabled);
        const QImage shown = Grab(*placed.control);
        const QImage glyph = SkinCheckImage().copy(c.cell, 0, 21, 21);
        EXPECT_FALSE(FirstDifference(shown.copy(0, 5, 21, 21), glyph));
    }
}

TEST_F(SkinnedControlsTest, ProgressBarKeepsItsHeight) {
    Placed<SkinnedProgressBar> placed(QSize(200, 40));
    EXPECT_EQ(placed.control->height(), SkinnedProgressBar::kHeight);
    placed.control->resize(180, 50);
    EXPECT_EQ(placed.control->size(), QSize(180, SkinnedProgressBar::kHeight));
}

// Column x of the bar's fill row (y 8) when the fill ends at `end`: blocks of 12 from x 10,
// the last one cut at the end; past the end the track shows.
QRgb FillPixel(int x, int end, int trackColumn) {
    const QImage& skin = SkinProgressImage();
    if (x >= end)
        return skin.pixel(trackColumn, 8);
    int start = 10;
    while (start < end - 12)
        start += 12;
    const int blockStart = x < start ? 10 + (x - 10) / 12 * 12 : start;
    return skin.pixel(28 + x - blockStart, 3);
}

TEST_F(SkinnedControlsTest, ProgressBarFillsToItsPosition) {
    const int w = 243;
    const struct {
        int value;
        int end;
    } cases[] = {
        {0, 10}, {1000, w - 9}, {500, 10 + (w - 19) / 2}, {3, 10}, {77, 10 + 224 * 77 / 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Placed<SkinnedProgressBar> placed(QSize(w, 21));
        placed.control->setRange(0, 1000);
        placed.control->setValue(c.value);
        const QImage shown = Grab(*placed.control);
        const QImage& skin = SkinProgressImage();
        EXPECT_EQ(shown.pixel(3, 10), skin.pixel(3, 10));
        EXPECT_EQ(shown.pixel(w - 3, 10), skin.pixel(17 + 6, 10));
        for (int x = 10; x < w - 9; ++x)
            ASSERT_EQ(shown.pixel(x, 8), FillPixel(x, c.end, 11 + (x - 10) % 4)) << "x " << x;
        if (c.value == 500)
            SaveScreenshot(*placed.control, "skinned_progress_bar");
    }
}

} // namespace
} // namespace pontix::ui::test
