#pragma once

// A dialog that wears the skin instead of the system look: frameless, its frame and caption
// painted from the frame image into a window image composed on every size or title change,
// and dragged by its caption band. Its controls (skinned_*) draw their texts in its skin
// font, which it hands down as the widget font.
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QPoint>

namespace pontix::ui {

class SkinnedDialog : public QDialog {
    Q_OBJECT
public:
    // Where the content starts inside the window: the left, right and bottom frame pieces
    // and the caption band.
    static constexpr int kContentLeft = 10;
    static constexpr int kContentTop = 31;
    static constexpr int kContentRight = 19;
    static constexpr int kContentBottom = 10;
    // The rows that drag the window: a caption of 24 rows as the system would draw it, and
    // the first seven rows below it.
    static constexpr int kDragRows = 24 + 7;

    explicit SkinnedDialog(QWidget* parent);

    const QFont& SkinFont() const { return m_font; }
    bool Dragging() const { return m_dragging; }

    // The size in pixels of a dialog whose content measures `widthUnits` x `heightUnits`
    // dialog units (a quarter of the skin font's mean character width, an eighth of its
    // height), frame included.
    QSize SizeForDialogUnits(int widthUnits, int heightUnits) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Compose();
    void DragTo(QPoint globalCursor);

    QFont m_font;
    QPixmap m_window; // the whole window, composed on size and title changes
    bool m_dragging = false;
    QPoint m_dragCursor; // screen position of the press that began the drag
    QPoint m_dragWindow; // window position at that moment
};

} // namespace pontix::ui
