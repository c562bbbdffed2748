// The explorer sub-windows' title bars: minimise and maximise, but no close button (the frame
// opens and closes the windows with the link).

#include "frame_fixture.h"
#include "ui/child_frame.h"

#include <QImage>
#include <QMdiArea>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <gtest/gtest.h>

namespace pontix::test {
namespace {

TEST(ChildFrame, TitleBarShowsMinimiseAndMaximiseButNoCloseButton) {
    QMdiArea area;
    PaneCalls calls;
    auto* child = new ui::CChildFrame(false, "Local Host", [&](bool remote, QWidget* parent) {
        return std::make_unique<RecordingPanes>(remote, parent, calls);
    });
    area.addSubWindow(child, child->windowFlags());
    area.resize(800, 600);
    area.show();
    child->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const Qt::WindowFlags flags = child->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);

    // Where the style puts the close button, the title bar shows only its own background:
    // each row of that place is one colour.
    QStyleOptionTitleBar option;
    option.initFrom(child);
    option.titleBarFlags = flags;
    option.subControls = QStyle::SC_All;
    option.rect = QRect(0, 0, child->width(),
                        child->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, child));
    const QRect close = child->style()->subControlRect(QStyle::CC_TitleBar, &option,
                                                       QStyle::SC_TitleBarCloseButton, child);
    ASSERT_FALSE(close.isEmpty());
    const QImage image = child->grab(close).toImage();
    int mixedRows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, y)) {
                ++mixedRows;
                break;
            }
    EXPECT_EQ(mixedRows, 0) << "a close button is drawn at " << close.x() << "," << close.y();
}

} // namespace
} // namespace pontix::test
