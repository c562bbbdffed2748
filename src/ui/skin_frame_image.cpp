#include "ui/skin_frame_image.h"

#include <QPainter>

namespace pontix::ui {

QImage ComposeSkinFrame(const QImage& frame, QSize size, const QString& caption,
                        const QFont& font) {
    using L = SkinFrameLayout;
    const int w = size.width();
    const int h = size.height();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const auto copy = [&](int x, int y, int sx, int sy, int sw, int sh) {
        painter.drawImage(QPoint(x, y), frame, QRect(sx, sy, sw, sh));
    };
    const int rightX = w - L::kRightWidth;
    const int bottomY = h - L::kBottomHeight;
    // Background and caption band, repeated across the middle.
    for (int x = L::kLeftWidth; x < rightX; x += L::kRepeatWidth) {
        for (int y = L::kCaptionHeight; y < bottomY; y += L::kBackgroundRows)
            copy(x, y, L::kLeftWidth, L::kLowerTop, L::kRepeatWidth, L::kBackgroundRows);
        copy(x, 0, L::kLeftWidth, 0, L::kRepeatWidth, L::kCaptionHeight);
    }
    // Side edges.
    for (int y = L::kCaptionHeight; y < bottomY; y += L::kBackgroundRows) {
        copy(0, y, 0, L::kLowerTop, L::kLeftWidth, L::kBackgroundRows);
        copy(rightX, y, 2 * L::kLeftWidth, L::kLowerTop, L::kRightWidth, L::kBackgroundRows);
    }
    // Bottom edge.
    for (int x = L::kLeftWidth; x < rightX; x += L::kRepeatWidth)
        copy(x, bottomY, L::kLeftWidth, L::kLowerTop, L::kRepeatWidth, L::kBottomHeight);
    // Corners.
    copy(0, 0, 0, 0, L::kLeftWidth, L::kCaptionHeight);
    copy(rightX, 0, 2 * L::kLeftWidth, 0, L::kRightWidth, L::kCaptionHeight);
    copy(0, bottomY, 0, L::kLowerTop, L::kLeftWidth, L::kBottomHeight);
    copy(rightX, bottomY, 2 * L::kLeftWidth, L::kLowerTop, L::kRightWidth, L::kBottomHeight);
    // Caption text, one line, vertically centred in the band above its last row.
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(L::kLeftWidth, 0, w - L::kLeftWidth, L::kCaptionHeight - 1),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    return image;
}

} // namespace pontix::ui
