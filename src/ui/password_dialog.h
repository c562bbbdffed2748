#pragma once

// The network password dialog ("Input Network Password"), in the system look: shown when
// connecting a network share failed, it asks again for the user name and the password
// (masked). Opened with Ask (open(), no nested loop); finished() carries Accepted or
// Rejected. The password is never traced and is cleared once taken.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

namespace pontix {
class LanguageTexts;
}

namespace pontix::ui {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(QWidget* parent, LanguageTexts& texts);

    // Shows the server and the user name tried, with an empty password, and opens.
    void Ask(const std::string& server, const std::string& userName);

    std::string UserName() const;
    // The password typed; the field is emptied.
    std::string TakePassword();

private:
    QLabel* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

} // namespace pontix::ui
