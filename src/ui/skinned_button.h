#pragma once

// A push button of a skinned dialog, painted from the cells of the button image (171): one
// cell per state, whose corners are copied and whose edges and middle are stretched from
// single rows and columns.
#include <QAbstractButton>

namespace pontix::ui {

class SkinnedButton : public QAbstractButton {
    Q_OBJECT
public:
    enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    SkinnedButton(const QString& text, QWidget* parent);

    State VisualState() const { return m_state; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetState(State state);

    QPixmap m_image;
    State m_state = kNormal;
};

} // namespace pontix::ui
