#include "ui/skinned_check_box.h"

#include "ui/skin_images.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pontix::ui {

namespace {

constexpr int kGlyphSize = 21;
constexpr int kUntickedCell = 0;
constexpr int kTickedCell = 22;
constexpr int kDisabledCell = 44;
constexpr int kTextLeft = 24;

} // namespace

SkinnedCheckBox::SkinnedCheckBox(const QString& text, QWidget* parent)
    : QAbstractButton(parent),
      m_glyphs(
          QPixmap::fromImage(SkinCheckImage().copy(0, 0, SkinCheckImage().width(), kGlyphSize))) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void SkinnedCheckBox::SetCheckState(int state) {
    if (state != 0 && state != 1)
        return;
    m_ticked = state == 1;
    update();
}

QSize SkinnedCheckBox::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(kTextLeft + metrics.horizontalAdvance(text()) + 2,
                 std::max(kGlyphSize, metrics.height() + 2));
}

void SkinnedCheckBox::Flip() {
    m_ticked = !m_ticked;
    update();
    emit tickFlipped(m_ticked);
}

void SkinnedCheckBox::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinnedCheckBox::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SkinnedCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled())
        Flip();
    QAbstractButton::mousePressEvent(event);
}

void SkinnedCheckBox::keyPressEvent(QKeyEvent* event) {
    // A held Space repeats its key-down; only the first one flips.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isEnabled())
        Flip();
    QAbstractButton::keyPressEvent(event);
}

void SkinnedCheckBox::focusInEvent(QFocusEvent* event) {
    update();
    QAbstractButton::focusInEvent(event);
}

void SkinnedCheckBox::focusOutEvent(QFocusEvent* event) {
    update();
    QAbstractButton::focusOutEvent(event);
}

void SkinnedCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SkinBackground());
    const int cell = m_ticked ? kTickedCell : (isEnabled() ? kUntickedCell : kDisabledCell);
    painter.drawPixmap(QPoint(0, (height() - kGlyphSize) / 2), m_glyphs,
                       QRect(cell, 0, kGlyphSize, kGlyphSize));

    // Every state draws its text in black.
    painter.setPen(Qt::black);
    const QRect textRect(kTextLeft, 0, width() - kTextLeft, height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter.drawText(textRect, flags, text());
    if (hasFocus()) {
        const QRect extent = painter.fontMetrics().boundingRect(textRect, flags, text());
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(extent.adjusted(-1, -1, 0, 0));
    }
}

} // namespace pontix::ui
