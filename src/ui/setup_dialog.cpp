#include "ui/setup_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace pontix::ui {

SetupDialog::SetupDialog(bool readOnly, QWidget* parent)
    : QDialog(parent), m_readOnly(new QCheckBox(QStringLiteral("Share as Read Only"), this)) {
    setObjectName("setupDialog");
    setWindowTitle(QStringLiteral("Arvelle Setup"));
    m_readOnly->setObjectName("shareReadOnly");
    m_readOnly->setChecked(readOnly);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("setupButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_readOnly);
    layout->addWidget(buttons);
}

bool SetupDialog::ReadOnly() const {
    return m_readOnly->isChecked();
}

} // namespace pontix::ui
