#include "ui/password_dialog.h"

#include "ui/skin_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pontix::ui {

PasswordDialog::PasswordDialog(QWidget* parent, LanguageTexts& texts)
    : QDialog(parent), m_server(new QLabel(this)), m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)) {
    setObjectName("passwordDialog");
    setWindowTitle(DialogText(texts, "DIALOG_134_CAPTION"));
    setWindowModality(Qt::WindowModal);
    m_server->setObjectName("passwordServer");
    m_user->setObjectName("passwordUser");
    m_password->setObjectName("passwordPassword");
    m_password->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(DialogText(texts, "DIALOG_134_MESSAGE"), this));
    layout->addWidget(m_server);
    auto* form = new QFormLayout;
    form->addRow(DialogText(texts, "DIALOG_134_1006"), m_user);
    form->addRow(DialogText(texts, "DIALOG_134_1007"), m_password);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(DialogText(texts, "DIALOG_134_1"), QDialogButtonBox::AcceptRole)
        ->setObjectName("passwordOk");
    buttons->addButton(DialogText(texts, "DIALOG_134_2"), QDialogButtonBox::RejectRole)
        ->setObjectName("passwordCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void PasswordDialog::Ask(const std::string& server, const std::string& userName) {
    m_server->setText(QString::fromStdString(server));
    m_user->setText(QString::fromStdString(userName));
    m_password->clear();
    m_password->setFocus();
    open();
}

std::string PasswordDialog::UserName() const {
    return m_user->text().toStdString();
}

std::string PasswordDialog::TakePassword() {
    const std::string password = m_password->text().toStdString();
    m_password->clear();
    return password;
}

} // namespace pontix::ui
