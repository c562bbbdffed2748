#pragma once

// The four skin images of the skinned dialogs and controls (src/ui/skin/*.png, embedded as
// resources). Their sizes and the cells cut from them are fixed, so that each image can be
// redrawn one for one; scripts/draw-skin draws the ones shipped.
#include <QColor>
#include <QImage>

namespace pontix::ui {

// The background of every skinned dialog and control; the frame image holds it at (10, 32).
inline QColor SkinBackground() {
    return QColor(224, 225, 201);
}

const QImage& SkinButtonImage();   // 171: 138 x 29, four button cells
const QImage& SkinFrameImage();    // 173: 39 x 42, caption band and lower frame pieces
const QImage& SkinCheckImage();    // 176: 65 x 41, three check glyph cells in rows 0-20
const QImage& SkinProgressImage(); // 177: 40 x 21, caps, track and fill block

} // namespace pontix::ui
