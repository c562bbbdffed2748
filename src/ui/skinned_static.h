#pragma once

// A text of a skinned dialog: the text on the skin background, from the top-left corner,
// its own line breaks kept and no wrapping.
#include <QLabel>

namespace pontix::ui {

class SkinnedStatic : public QLabel {
    Q_OBJECT
public:
    SkinnedStatic(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pontix::ui
