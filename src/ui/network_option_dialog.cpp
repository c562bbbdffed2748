#include "ui/network_option_dialog.h"

#include "ui/skin_text.h"
#include "ui/skinned_button.h"
#include "ui/skinned_check_box.h"
#include "ui/skinned_dialog_layout.h"

namespace pontix::ui {

NetworkOptionDialog::NetworkOptionDialog(bool routerAllowed, LanguageTexts& texts, QWidget* parent)
    : SkinnedDialog(parent),
      m_router(new SkinnedCheckBox(DialogText(texts, "DIALOG_174_1020"), this)),
      m_switch(new SkinnedButton(DialogText(texts, "DIALOG_174_1"), this)),
      m_cancel(new SkinnedButton(DialogText(texts, "DIALOG_174_2"), this)) {
    setObjectName("networkOptionDialog");
    setWindowTitle(DialogText(texts, "DIALOG_174_CAPTION"));
    m_router->setObjectName("switchAsRouter");
    m_switch->setObjectName("networkSwitch");
    m_cancel->setObjectName("networkCancel");
    m_router->setEnabled(routerAllowed);
    LayOutCheckAndButtons(*this, m_router, m_switch, m_cancel);
    connect(m_switch, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

bool NetworkOptionDialog::AsRouter() const {
    return m_router->CheckState() == 1;
}

} // namespace pontix::ui
