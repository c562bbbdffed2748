#pragma once

// A check box of a skinned dialog, painted from the glyph cells of the check image (176).
// Its tick flips on the mouse press and on Space going down, not on the release; the dialog
// reads and sets it through the check-state query.
#include <QAbstractButton>

namespace pontix::ui {

class SkinnedCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    SkinnedCheckBox(const QString& text, QWidget* parent);

    // 1 ticks, 0 unticks; any other value changes nothing.
    void SetCheckState(int state);
    // 1 when ticked, else 0.
    int CheckState() const { return m_ticked ? 1 : 0; }
    bool Hovered() const { return m_hover; }

    QSize sizeHint() const override;

signals:
    // The person flipped the tick.
    void tickFlipped(bool ticked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Flip();

    QPixmap m_glyphs; // rows 0-20 of the check image
    bool m_ticked = false;
    bool m_hover = false;
};

} // namespace pontix::ui
