#include "ui/setup_dialog.h"

#include "ui/skin_text.h"
#include "ui/skinned_button.h"
#include "ui/skinned_check_box.h"
#include "ui/skinned_dialog_layout.h"

namespace pontix::ui {

SetupDialog::SetupDialog(bool readOnly, LanguageTexts& texts, QWidget* parent)
    : SkinnedDialog(parent),
      m_readOnly(new SkinnedCheckBox(DialogText(texts, "DIALOG_155_1010"), this)),
      m_ok(new SkinnedButton(DialogText(texts, "DIALOG_155_1"), this)),
      m_cancel(new SkinnedButton(DialogText(texts, "DIALOG_155_2"), this)) {
    setObjectName("setupDialog");
    setWindowTitle(DialogText(texts, "DIALOG_155_CAPTION"));
    m_readOnly->setObjectName("shareReadOnly");
    m_ok->setObjectName("setupOk");
    m_cancel->setObjectName("setupCancel");
    m_readOnly->SetCheckState(readOnly ? 1 : 0);
    LayOutCheckAndButtons(*this, m_readOnly, m_ok, m_cancel);
    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

bool SetupDialog::ReadOnly() const {
    return m_readOnly->CheckState() == 1;
}

} // namespace pontix::ui
