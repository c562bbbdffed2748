#include "ui/replace_dialog.h"

#include "ui/skin_text.h"
#include "ui/skinned_button.h"
#include "ui/skinned_static.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace pontix::ui {

namespace {

constexpr uint32_t kReplaceAllTextId = 61473;

} // namespace

void ApplyReplaceButton(int button, ReplaceFlags& flags) {
    switch (button) {
    case kReplaceYes:
        flags.m_yes = true;
        break;
    case kReplaceNo:
        flags.m_yes = false;
        break;
    case kReplaceAll:
        flags.m_yesToAll = true;
        break;
    case kReplaceCancelAll:
        flags.m_cancelAll = true;
        break;
    default:
        break;
    }
}

ReplaceDialog::ReplaceDialog(QWidget* parent, LanguageTexts& texts, ReplaceFlags& flags)
    : SkinnedDialog(parent), m_flags(flags), m_deleteAllText(DialogText(texts, "DIALOG_133_3")),
      m_replaceAllText(DialogText(texts, "", kReplaceAllTextId)),
      m_message(new SkinnedStatic(QString(), this)),
      m_yes(new SkinnedButton(DialogText(texts, "DIALOG_133_6"), this)),
      m_no(new SkinnedButton(DialogText(texts, "DIALOG_133_7"), this)),
      m_all(new SkinnedButton(m_deleteAllText, this)),
      m_cancelAll(new SkinnedButton(DialogText(texts, "DIALOG_133_2"), this)) {
    setObjectName("replaceDialog");
    setWindowTitle(DialogText(texts, "DIALOG_133_CAPTION"));
    setWindowModality(Qt::WindowModal);
    m_message->setObjectName("replaceMessage");
    m_yes->setObjectName("replaceYes");
    m_no->setObjectName("replaceNo");
    m_all->setObjectName("replaceAll");
    m_cancelAll->setObjectName("replaceCancelAll");

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 2);
    auto* question = new QHBoxLayout;
    question->addWidget(icon);
    question->addWidget(m_message, 1);
    layout->addLayout(question, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (SkinnedButton* button : {m_yes, m_no, m_all, m_cancelAll})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(m_yes, &QAbstractButton::clicked, this, [this] { Answer(kReplaceYes); });
    connect(m_no, &QAbstractButton::clicked, this, [this] { Answer(kReplaceNo); });
    connect(m_all, &QAbstractButton::clicked, this, [this] { Answer(kReplaceAll); });
    connect(m_cancelAll, &QAbstractButton::clicked, this, [this] { Answer(kReplaceCancelAll); });
}

void ReplaceDialog::Ask(const std::string& message, bool replaceQuestion) {
    m_message->setText(QString::fromStdString(message));
    m_all->setText(replaceQuestion ? m_replaceAllText : m_deleteAllText);
    m_all->setVisible(m_flags.m_severalFiles);
    m_cancelAll->setVisible(m_flags.m_severalFiles);
    // At least the dialog's own size, more when the file details need it.
    setFixedSize(sizeHint().expandedTo(SizeForDialogUnits(281, 94)));
    open();
}

void ReplaceDialog::reject() {
    Answer(kReplaceCancelAll);
}

void ReplaceDialog::Answer(int button) {
    ApplyReplaceButton(button, m_flags);
    done(button);
}

void ReplaceDialog::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    // The question comes from a running copy: it must not hide behind other windows.
    raise();
    activateWindow();
}

} // namespace pontix::ui
