// The skinned dialog's frame against a picture composed here, pixel by pixel, from the
// layout rules of the frame image; the sizes of the shipped images; dragging by the caption.
#include "skin_fixture.h"
#include "ui/skin_images.h"
#include "ui/skinned_dialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace pontix::ui::test {
namespace {

// Which pixel of the frame image shows at (x, y) of a W x H window: corners over the bottom
// edge over the side edges over the caption band over the background, each repeated piece
// placed only where it starts left of W - 19 (columns) or above H - 10 (rows).
QPoint FrameSource(int x, int y, int w, int h) {
    const bool left = x < 10;
    const bool right = x >= w - 19;
    const bool top = y < 31;
    const bool bottom = y >= h - 10;
    const int rx = 20 + x - (w - 19);
    const int by = 32 + y - (h - 10);
    const int middleX = 10 + (x - 10) % 10;
    const int middleY = 32 + (y - 31) % 3;
    const bool middleColumn = x >= 10 && 10 + (x - 10) / 10 * 10 < w - 19;
    const bool middleRow = y >= 31 && 31 + (y - 31) / 3 * 3 < h - 10;
    if (left && top)
        return {x, y};
    if (right && top)
        return {rx, y};
    if (left && bottom)
        return {x, by};
    if (right && bottom)
        return {rx, by};
    if (bottom && middleColumn)
        return {middleX, by};
    if (left && middleRow)
        return {x, middleY};
    if (right && middleRow)
        return {rx, middleY};
    if (top && middleColumn)
        return {middleX, y};
    if (middleRow && middleColumn)
        return {middleX, middleY};
    return {-1, -1};
}

QImage ReferenceFrame(QSize size, const QString& caption, const QFont& font) {
    const QImage& skin = SkinFrameImage();
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QPoint from = FrameSource(x, y, size.width(), size.height());
            EXPECT_GE(from.x(), 0) << "no piece covers " << x << "," << y;
            image.setPixel(x, y, from.x() < 0 ? 0 : skin.pixel(from));
        }
    }
    // The caption: black, one line, left in the band from x 10, centred in rows 0-29.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(10, 0), QPoint(size.width() - 1, 29)),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    return image;
}

using SkinnedDialogTest = SkinTest;

TEST_F(SkinnedDialogTest, ImagesHaveTheirLayoutSizes) {
    EXPECT_EQ(SkinButtonImage().size(), QSize(138, 29));
    EXPECT_EQ(SkinFrameImage().size(), QSize(39, 42));
    EXPECT_EQ(SkinCheckImage().size(), QSize(65, 41));
    EXPECT_EQ(SkinProgressImage().size(), QSize(40, 21));
    EXPECT_EQ(QColor(SkinFrameImage().pixel(10, 32)), SkinBackground());
}

TEST_F(SkinnedDialogTest, FrameIsComposedFromTheImagePieces) {
    for (const QSize size : {QSize(300, 150), QSize(437, 203), QSize(60, 50)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        SkinnedDialog dialog(nullptr);
        dialog.setWindowTitle("Skin test caption");
        dialog.resize(size);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QImage expected = ReferenceFrame(size, "Skin test caption", dialog.SkinFont());
        const auto difference = FirstDifference(Grab(dialog), expected);
        EXPECT_FALSE(difference) << "first difference at " << difference->x() << ","
                                 << difference->y();
        if (size == QSize(437, 203))
            SaveScreenshot(dialog, "skinned_dialog");
    }
}

TEST_F(SkinnedDialogTest, NewTitleIsDrawnInTheCaption) {
    SkinnedDialog dialog(nullptr);
    dialog.setWindowTitle("First");
    dialog.resize(320, 120);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.setWindowTitle("A second, longer title");
    const auto difference = FirstDifference(
        Grab(dialog), ReferenceFrame(dialog.size(), "A second, longer title", dialog.SkinFont()));
    EXPECT_FALSE(difference) << "first difference at " << difference->x() << "," << difference->y();
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint local, QPoint global,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

TEST_F(SkinnedDialogTest, CaptionRowsDragTheDialog) {
    const struct {
        int y;
        bool drags;
    } cases[] = {{0, true}, {12, true}, {30, true}, {31, false}, {80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        SkinnedDialog dialog(nullptr);
        dialog.resize(300, 150);
        dialog.move(100, 100);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.pos();
        const QPoint local(60, c.y);
        const QPoint global = dialog.mapToGlobal(local);
        SendMouse(dialog, QEvent::MouseButtonPress, local, global, Qt::LeftButton);
        EXPECT_EQ(dialog.Dragging(), c.drags);
        SendMouse(dialog, QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20),
                  Qt::LeftButton);
        EXPECT_EQ(dialog.pos(), c.drags ? start + QPoint(30, 20) : start);
        SendMouse(dialog, QEvent::MouseButtonRelease, local + QPoint(41, -7),
                  global + QPoint(41, -7), Qt::NoButton);
        EXPECT_FALSE(dialog.Dragging());
        EXPECT_EQ(dialog.pos(), c.drags ? start + QPoint(41, -7) : start);
        EXPECT_EQ(dialog.size(), QSize(300, 150));
    }
}

} // namespace
} // namespace pontix::ui::test
