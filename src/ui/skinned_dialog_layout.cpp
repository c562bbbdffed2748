#include "ui/skinned_dialog_layout.h"

#include "ui/skinned_button.h"
#include "ui/skinned_check_box.h"
#include "ui/skinned_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pontix::ui {

void LayOutCheckAndButtons(SkinnedDialog& dialog, SkinnedCheckBox* check, SkinnedButton* accept,
                           SkinnedButton* reject) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(12, 12, 6, 2);
    layout->addWidget(check);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(accept);
    buttons->addWidget(reject);
    layout->addLayout(buttons);
    dialog.setFixedSize(dialog.sizeHint().expandedTo(dialog.SizeForDialogUnits(186, 62)));
}

} // namespace pontix::ui
