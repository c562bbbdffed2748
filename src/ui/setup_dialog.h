#pragma once

// "Arvelle Setup" on the skin: whether this PC's files are shared read-only with the other PC
// (check box 1010), OK and Cancel.

#include "ui/skinned_dialog.h"

namespace pontix {
class LanguageTexts;
}

namespace pontix::ui {

class SkinnedButton;
class SkinnedCheckBox;

class SetupDialog : public SkinnedDialog {
    Q_OBJECT
public:
    SetupDialog(bool readOnly, LanguageTexts& texts, QWidget* parent);
    // The check box's state, read through its check-state query.
    bool ReadOnly() const;

private:
    SkinnedCheckBox* m_readOnly;
    SkinnedButton* m_ok;
    SkinnedButton* m_cancel;
};

} // namespace pontix::ui
