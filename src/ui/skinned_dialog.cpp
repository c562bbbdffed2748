#include "ui/skinned_dialog.h"

#include "ui/skin_frame_image.h"
#include "ui/skin_images.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace pontix::ui {

SkinnedDialog::SkinnedDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_font(QApplication::font("QMenu")) {
    setFont(m_font);
    setContentsMargins(kContentLeft, kContentTop, kContentRight, kContentBottom);
    // The window image covers everything; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize SkinnedDialog::SizeForDialogUnits(int widthUnits, int heightUnits) const {
    const QFontMetrics metrics(m_font);
    return QSize(widthUnits * metrics.averageCharWidth() / 4 + kContentLeft + kContentRight,
                 heightUnits * metrics.height() / 8 + kContentTop + kContentBottom);
}

void SkinnedDialog::Compose() {
    m_window =
        QPixmap::fromImage(ComposeSkinFrame(SkinFrameImage(), size(), windowTitle(), m_font));
}

void SkinnedDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawPixmap(event->rect(), m_window, event->rect());
}

void SkinnedDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Compose();
}

void SkinnedDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange) {
        Compose();
        update(0, 0, width(), kContentTop);
    }
}

void SkinnedDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || event->position().y() >= kDragRows) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The press grabs the mouse until its release, so every move comes here.
    m_dragging = true;
    m_dragCursor = event->globalPosition().toPoint();
    m_dragWindow = pos();
}

void SkinnedDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    DragTo(event->globalPosition().toPoint());
}

void SkinnedDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    DragTo(event->globalPosition().toPoint());
    m_dragging = false;
}

void SkinnedDialog::DragTo(QPoint globalCursor) {
    move(m_dragWindow + (globalCursor - m_dragCursor));
}

} // namespace pontix::ui
