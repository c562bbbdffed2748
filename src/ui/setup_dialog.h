#pragma once

// "Arvelle Setup": whether this PC's files are shared read-only with the other PC.

#include <QDialog>

class QCheckBox;

namespace pontix::ui {

class SetupDialog : public QDialog {
    Q_OBJECT
public:
    SetupDialog(bool readOnly, QWidget* parent);
    bool ReadOnly() const;

private:
    QCheckBox* m_readOnly;
};

} // namespace pontix::ui
