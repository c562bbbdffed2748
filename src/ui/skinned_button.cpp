#include "ui/skinned_button.h"

#include "ui/skin_images.h"

#include <QMouseEvent>
#include <QPainter>

namespace pontix::ui {

namespace {

// One state's cell of the button image: a left part, a centre column and a right part, each
// with a top (rows 0-12), a middle row (14) and a bottom (rows 16-28).
constexpr int kCellWidth = 35;
constexpr int kCentreOffset = 16;
constexpr int kRightOffset = 18;
constexpr int kRightWidth = 15;
constexpr int kCornerHeight = 13;
constexpr int kMiddleRow = 14;
constexpr int kBottomRow = 16;

int LeftWidth(SkinnedButton::State state) {
    return state == SkinnedButton::kNormal ? 14 : 15;
}

} // namespace

SkinnedButton::SkinnedButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_image(QPixmap::fromImage(SkinButtonImage())) {
    setText(text);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

QSize SkinnedButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(std::max(75, metrics.horizontalAdvance(text()) + 2 * kRightWidth),
                 std::max(2 * kCornerHeight + 1, metrics.height() + 10));
}

void SkinnedButton::SetState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    update();
}

void SkinnedButton::enterEvent(QEnterEvent* event) {
    if (isEnabled() && !isDown())
        SetState(kHover);
    QAbstractButton::enterEvent(event);
}

void SkinnedButton::leaveEvent(QEvent* event) {
    if (isEnabled())
        SetState(kNormal);
    QAbstractButton::leaveEvent(event);
}

void SkinnedButton::mouseMoveEvent(QMouseEvent* event) {
    if (isEnabled()) {
        const bool inside = rect().contains(event->position().toPoint());
        if (!inside)
            SetState(kNormal);
        else if (m_state == kNormal && !(event->buttons() & Qt::LeftButton))
            SetState(kHover);
    }
    QAbstractButton::mouseMoveEvent(event);
}

void SkinnedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled())
        SetState(kPressed);
    QAbstractButton::mousePressEvent(event);
}

void SkinnedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled())
        SetState(kNormal);
    QAbstractButton::mouseReleaseEvent(event);
}

void SkinnedButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        SetState(isEnabled() ? kNormal : kDisabled);
    QAbstractButton::changeEvent(event);
}

void SkinnedButton::paintEvent(QPaintEvent*) {
    const State state = isEnabled() ? m_state : kDisabled;
    const int cell = state * kCellWidth;
    const int left = LeftWidth(state);
    const int centre = cell + kCentreOffset;
    const int right = cell + kRightOffset;
    const int w = width();
    const int h = height();
    const int middleWidth = w - left - kRightWidth;
    const int middleHeight = h - 2 * kCornerHeight;
    const int bottomY = h - kCornerHeight;
    const int rightX = w - kRightWidth;

    QPainter painter(this);
    const auto piece = [&](QRect target, QRect source) {
        if (!target.isEmpty())
            painter.drawPixmap(target, m_image, source);
    };
    // Corners.
    piece(QRect(0, 0, left, kCornerHeight), QRect(cell, 0, left, kCornerHeight));
    piece(QRect(rightX, 0, kRightWidth, kCornerHeight),
          QRect(right, 0, kRightWidth, kCornerHeight));
    piece(QRect(0, bottomY, left, kCornerHeight), QRect(cell, kBottomRow, left, kCornerHeight));
    piece(QRect(rightX, bottomY, kRightWidth, kCornerHeight),
          QRect(right, kBottomRow, kRightWidth, kCornerHeight));
    // Edges and middle, stretched from one column or row.
    piece(QRect(left, 0, middleWidth, kCornerHeight), QRect(centre, 0, 1, kCornerHeight));
    piece(QRect(left, bottomY, middleWidth, kCornerHeight),
          QRect(centre, kBottomRow, 1, kCornerHeight));
    piece(QRect(0, kCornerHeight, left, middleHeight), QRect(cell, kMiddleRow, left, 1));
    piece(QRect(rightX, kCornerHeight, kRightWidth, middleHeight),
          QRect(right, kMiddleRow, kRightWidth, 1));
    piece(QRect(left, kCornerHeight, middleWidth, middleHeight), QRect(centre, kMiddleRow, 1, 1));

    QRect textRect = rect();
    if (state == kPressed)
        textRect.translate(1, 1);
    painter.setPen(Qt::black);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

} // namespace pontix::ui
