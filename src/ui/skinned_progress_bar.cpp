#include "ui/skinned_progress_bar.h"

#include "ui/skin_images.h"

#include <QPainter>

namespace pontix::ui {

namespace {

constexpr int kLeftCap = 10;
constexpr int kTrackX = 11;
constexpr int kTrackWidth = 4;
constexpr int kRightCapX = 17;
constexpr int kRightCap = 9;
constexpr int kBlockX = 28;
constexpr int kBlockWidth = 12;
constexpr int kBlockHeight = 11;
constexpr int kBlockTop = 5;

} // namespace

SkinnedProgressBar::SkinnedProgressBar(QWidget* parent)
    : QProgressBar(parent), m_image(QPixmap::fromImage(SkinProgressImage())) {
    // The image is drawn 1:1, so the bar takes its height whatever its layout offers.
    setFixedHeight(kHeight);
    setTextVisible(false);
}

void SkinnedProgressBar::paintEvent(QPaintEvent*) {
    const int w = width();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (int x = kLeftCap; x < w - kRightCap; x += kTrackWidth)
        painter.drawPixmap(QPoint(x, 0), m_image, QRect(kTrackX, 0, kTrackWidth, kHeight));
    painter.drawPixmap(QPoint(0, 0), m_image, QRect(0, 0, kLeftCap, kHeight));
    painter.drawPixmap(QPoint(w - kRightCap, 0), m_image, QRect(kRightCapX, 0, kRightCap, kHeight));

    const int span = maximum() - minimum();
    if (span <= 0)
        return;
    const int end = kLeftCap + (w - kLeftCap - kRightCap) * (value() - minimum()) / span;
    int x = kLeftCap;
    for (; x < end - kBlockWidth; x += kBlockWidth)
        painter.drawPixmap(QPoint(x, kBlockTop), m_image,
                           QRect(kBlockX, 0, kBlockWidth, kBlockHeight));
    if (end > x)
        painter.drawPixmap(QPoint(x, kBlockTop), m_image, QRect(kBlockX, 0, end - x, kBlockHeight));
}

} // namespace pontix::ui
