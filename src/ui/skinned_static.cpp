#include "ui/skinned_static.h"

#include "ui/skin_images.h"

#include <QPainter>

namespace pontix::ui {

SkinnedStatic::SkinnedStatic(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

void SkinnedStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SkinBackground());
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text());
}

} // namespace pontix::ui
