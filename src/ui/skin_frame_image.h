#pragma once

// The whole window image of a skinned dialog, composed from the frame image (173) once per
// size or title change; painting then only copies from it.
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace pontix::ui {

// Pieces of the frame image, copied 1:1: the caption band is its rows 0-30, the lower pieces
// rows 32-41; left pieces are 10 wide, right pieces 19.
struct SkinFrameLayout {
    static constexpr int kCaptionHeight = 31;
    static constexpr int kLowerTop = 32;
    static constexpr int kLeftWidth = 10;
    static constexpr int kRightWidth = 19;
    static constexpr int kBottomHeight = 10;
    static constexpr int kRepeatWidth = 10;
    static constexpr int kBackgroundRows = 3;
};

// The image of a window of `size` captioned `caption` (drawn in `font`, black).
QImage ComposeSkinFrame(const QImage& frame, QSize size, const QString& caption, const QFont& font);

} // namespace pontix::ui
