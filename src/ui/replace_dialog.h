#pragma once

// The skinned replace confirmation ("Confirm Replace File"): the question with the details of
// both files, and Yes, No, and, when several files are being copied, "Replace All" (or
// "Delete All" for a delete question) and "Cancel All". It is opened with Ask (open(), no
// nested loop); the answer goes into the flags it was given and finished() carries the
// pressed button's id.
#include "ui/skinned_dialog.h"

#include <string>

namespace pontix {
class LanguageTexts;
}

namespace pontix::ui {

class SkinnedButton;
class SkinnedStatic;

// The answers of the running transfer. The several-files mode is the caller's input; the
// dialog sets or clears the other three.
struct ReplaceFlags {
    bool m_severalFiles = false;
    bool m_yes = false;
    bool m_yesToAll = false;
    bool m_cancelAll = false;
};

// Button ids of the dialog.
enum ReplaceButton : int {
    kReplaceYes = 6,
    kReplaceNo = 7,
    kReplaceAll = 3,
    kReplaceCancelAll = 2,
};

// What pressing `button` leaves in the flags: Yes sets yes, No clears it, Replace All sets
// yes-to-all, Cancel All (or Escape) sets cancel-all; other ids change nothing.
void ApplyReplaceButton(int button, ReplaceFlags& flags);

class ReplaceDialog : public SkinnedDialog {
    Q_OBJECT
public:
    ReplaceDialog(QWidget* parent, LanguageTexts& texts, ReplaceFlags& flags);

    // Shows `message` and opens the dialog; a replace question names the third button
    // "Replace All", a delete question "Delete All".
    void Ask(const std::string& message, bool replaceQuestion);

    // Escape and closing the window answer Cancel All.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Answer(int button);

    ReplaceFlags& m_flags;
    QString m_deleteAllText;
    QString m_replaceAllText;
    SkinnedStatic* m_message;
    SkinnedButton* m_yes;
    SkinnedButton* m_no;
    SkinnedButton* m_all;
    SkinnedButton* m_cancelAll;
};

} // namespace pontix::ui
