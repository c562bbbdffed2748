#pragma once

// The layout the two small skinned dialogs share (setup, network option): one check box
// above a row of two buttons on the right, at a size of 186 x 62 dialog units.

namespace pontix::ui {

class SkinnedButton;
class SkinnedCheckBox;
class SkinnedDialog;

void LayOutCheckAndButtons(SkinnedDialog& dialog, SkinnedCheckBox* check, SkinnedButton* accept,
                           SkinnedButton* reject);

} // namespace pontix::ui
