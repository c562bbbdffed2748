#pragma once

// The progress bar of a skinned dialog, painted from the progress image (177): caps, a track
// repeated between them and fill blocks up to the position. It is always 21 pixels high.
#include <QPixmap>
#include <QProgressBar>

namespace pontix::ui {

class SkinnedProgressBar : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 21;

    explicit SkinnedProgressBar(QWidget* parent);

    QSize sizeHint() const override { return QSize(150, kHeight); }
    QSize minimumSizeHint() const override { return QSize(19, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
};

} // namespace pontix::ui
