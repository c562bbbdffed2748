#pragma once

// "Network Option" on the skin: hands the cable over to the network-mode program, as a router
// when check box 1020 is ticked. "Switch" accepts, "Cancel" rejects.

#include "ui/skinned_dialog.h"

namespace pontix {
class LanguageTexts;
}

namespace pontix::ui {

class SkinnedButton;
class SkinnedCheckBox;

class NetworkOptionDialog : public SkinnedDialog {
    Q_OBJECT
public:
    // `routerAllowed`: the system can route (else the check box is disabled).
    NetworkOptionDialog(bool routerAllowed, LanguageTexts& texts, QWidget* parent);
    bool AsRouter() const;

private:
    SkinnedCheckBox* m_router;
    SkinnedButton* m_switch;
    SkinnedButton* m_cancel;
};

} // namespace pontix::ui
