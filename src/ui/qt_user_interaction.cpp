#include "ui/qt_user_interaction.h"

#include "app/trace.h"
#include "hosts/clipboard_state.h"
#include "hosts/host_shared_state.h"
#include "ui/password_dialog.h"
#include "ui/progress_dialog.h"

#include <QMessageBox>
#include <QThread>
#include <QWidget>

namespace pontix::ui {

namespace {

constexpr int kProgressTickMs = 100;

QMessageBox::StandardButtons ButtonsOf(uint32_t flags) {
    switch (flags & message_box::kButtonMask) {
    case message_box::kOkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case message_box::kYesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case message_box::kYesNo:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(uint32_t flags) {
    switch (flags & 0xF0) {
    case message_box::kIconStop:
        return QMessageBox::Critical;
    case message_box::kIconQuestion:
        return QMessageBox::Question;
    case message_box::kIconExclamation:
        return QMessageBox::Warning;
    case message_box::kIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ResultOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return message_box::kIdOk;
    case QMessageBox::Yes:
        return message_box::kIdYes;
    case QMessageBox::No:
        return message_box::kIdNo;
    default:
        return message_box::kIdCancel;
    }
}

} // namespace

QtUserInteraction::QtUserInteraction(QWidget* parent, HostSharedState& shared,
                                     const ClipboardState& clipboard, LanguageTexts& texts,
                                     Trace& trace)
    : m_parent(parent), m_shared(shared), m_clipboard(clipboard), m_texts(texts), m_trace(trace) {
    m_progressTimer.setInterval(kProgressTickMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &QtUserInteraction::UpdateProgress);
}

QtUserInteraction::~QtUserInteraction() {
    Shutdown();
}

int QtUserInteraction::Ask(const std::shared_ptr<Question>& question) {
    std::future<int> answer = question->m_answer.get_future();
    {
        std::lock_guard lock(m_lock);
        // The GUI thread cannot wait for its own dialog; it never asks (everything that asks
        // runs on the host worker), and closing answers the safe way.
        if (m_closing || QThread::currentThread() == thread()) {
            PX_TRACE(m_trace, TraceChannel::General, "PX::question not shown, answered No: %s",
                     question->m_text.c_str());
            return 0;
        }
        m_questions.push_back(question);
    }
    QMetaObject::invokeMethod(
        this, [this, question] { Show(question); }, Qt::QueuedConnection);
    return answer.get();
}

void QtUserInteraction::Show(const std::shared_ptr<Question>& question) {
    {
        std::lock_guard lock(m_lock);
        if (question->m_answered)
            return;
    }
    QDialog* dialog =
        question->m_kind == QuestionKind::Box ? MakeBox(question) : MakeConfirmation(question);
    m_box = dialog;
    if (m_progress)
        m_progress->hide();
}

QDialog* QtUserInteraction::MakeBox(const std::shared_ptr<Question>& question) {
    auto* box = new QMessageBox(static_cast<QMessageBox::Icon>(question->m_icon),
                                QString::fromStdString(question->m_caption),
                                QString::fromStdString(question->m_text),
                                QMessageBox::StandardButtons(question->m_buttons), m_parent);
    box->setObjectName("questionBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [this, box, question](int) {
        QAbstractButton* clicked = box->clickedButton();
        Answer(question, clicked ? static_cast<int>(box->standardButton(clicked)) : 0);
    });
    box->open();
    return box;
}

QDialog* QtUserInteraction::MakeConfirmation(const std::shared_ptr<Question>& question) {
    // "Replace All" and "Cancel All" only make sense while further items follow.
    m_replaceFlags = ReplaceFlags{};
    m_replaceFlags.m_severalFiles = m_clipboard.m_severalItems.load();
    auto* dialog = new ReplaceDialog(m_parent, m_texts, m_replaceFlags);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!question->m_caption.empty())
        dialog->setWindowTitle(QString::fromStdString(question->m_caption));
    connect(dialog, &QDialog::finished, this,
            [this, question](int button) { Answer(question, button); });
    dialog->Ask(question->m_text, question->m_kind == QuestionKind::Replace);
    return dialog;
}

void QtUserInteraction::Answer(const std::shared_ptr<Question>& question, int button) {
    std::lock_guard lock(m_lock);
    if (question->m_answered)
        return;
    question->m_answered = true;
    std::erase(m_questions, question);
    question->m_answer.set_value(button);
}

int QtUserInteraction::MessageBox(const std::string& text, const std::string& caption,
                                  uint32_t flags) {
    auto question = std::make_shared<Question>();
    question->m_text = text;
    question->m_caption = caption;
    question->m_buttons = static_cast<int>(ButtonsOf(flags));
    question->m_icon = static_cast<int>(IconOf(flags));
    const int button = Ask(question);
    if (button == 0)
        return (flags & message_box::kButtonMask) == message_box::kYesNo ? message_box::kIdNo
                                                                         : message_box::kIdCancel;
    return ResultOf(button);
}

ConfirmAnswer QtUserInteraction::Confirm(QuestionKind kind, const ConfirmQuestion& confirm) {
    auto question = std::make_shared<Question>();
    question->m_kind = kind;
    question->m_text = confirm.m_text;
    question->m_caption = confirm.m_caption;
    switch (Ask(question)) {
    case kReplaceYes:
        return ConfirmAnswer::Yes;
    case kReplaceAll:
        return ConfirmAnswer::YesToAll;
    case kReplaceNo:
        return ConfirmAnswer::No;
    default: // Cancel All, Escape, or the program closing
        return ConfirmAnswer::Abort;
    }
}

ConfirmAnswer QtUserInteraction::ConfirmReplace(const ConfirmQuestion& question) {
    return Confirm(QuestionKind::Replace, question);
}

ConfirmAnswer QtUserInteraction::ConfirmDelete(const ConfirmQuestion& question) {
    return Confirm(QuestionKind::Delete, question);
}

void QtUserInteraction::ProgressBegin(const std::string& title) {
    {
        std::lock_guard lock(m_lock);
        m_title = title;
        m_item.clear();
    }
    m_index.store(0);
    m_count.store(0);
    m_cancel.store(false);
    m_hidden.store(false);
    ++m_begins;
    m_running.store(true);
    ++m_moves;
    QMetaObject::invokeMethod(&m_progressTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void QtUserInteraction::ProgressItem(const std::string& text) {
    {
        std::lock_guard lock(m_lock);
        m_item = text;
    }
    ++m_items;
    ++m_moves;
}

void QtUserInteraction::ProgressStep(uint64_t index, uint64_t count) {
    m_index.store(index);
    m_count.store(count);
    ++m_moves;
}

void QtUserInteraction::ProgressEnd() {
    m_running.store(false);
    ++m_moves;
}

ProgressDialog& QtUserInteraction::Progress() {
    if (!m_progress) {
        auto* dialog = new ProgressDialog(m_parent, m_texts, m_cancel);
        dialog->setWindowModality(Qt::WindowModal);
        // The hosts poll the abort flag; the copy stops at its next block.
        connect(dialog, &ProgressDialog::cancelRequested, this,
                [this] { m_shared.m_abort.store(true); });
        m_progress = dialog;
        m_shownBegin = 0;
    }
    return *m_progress;
}

void QtUserInteraction::UpdateProgress() {
    if (!m_running.load()) {
        m_progressTimer.stop();
        if (m_progress) {
            m_progress->End();
            m_progress->deleteLater();
        }
        return;
    }
    ProgressDialog& dialog = Progress();
    if (const uint64_t begun = m_begins.load(); begun != m_shownBegin) {
        // A new operation (the last one may have ended between two ticks).
        m_shownBegin = begun;
        m_shownItem = m_shownIndex = m_shownCount = 0;
        dialog.Begin();
        std::lock_guard lock(m_lock);
        if (!m_title.empty())
            dialog.setWindowTitle(QString::fromStdString(m_title));
    }
    if (const uint64_t item = m_items.load(); item != m_shownItem) {
        m_shownItem = item;
        std::string text;
        {
            std::lock_guard lock(m_lock);
            text = m_item;
        }
        dialog.SetItem(text, false);
    }
    const uint64_t index = m_index.load();
    const uint64_t count = m_count.load();
    if (index != m_shownIndex || count != m_shownCount) {
        m_shownIndex = index;
        m_shownCount = count;
        dialog.SetCounts(index, count);
    }
    const bool hidden = m_hidden.load() || m_box;
    if (hidden && dialog.isVisible())
        dialog.hide();
    else if (!hidden && !dialog.isVisible())
        dialog.show();
}

void QtUserInteraction::CancelRunningTransfer() {
    if (!m_running.load())
        return;
    m_cancel.store(true);
    m_shared.m_abort.store(true);
}

void QtUserInteraction::Shutdown() {
    std::vector<std::shared_ptr<Question>> open;
    {
        std::lock_guard lock(m_lock);
        m_closing = true;
        open.swap(m_questions);
        for (const auto& question : open) {
            question->m_answered = true;
            question->m_answer.set_value(0);
        }
    }
    if (m_box)
        m_box->close();
    m_progressTimer.stop();
    delete m_progress.data();
}

bool QtUserInteraction::AskNetworkPassword(const NetworkPasswordQuestion& question,
                                           std::string& user, std::string& password) {
    // What the dialog hands back; written on the GUI thread before the answer is set.
    struct Typed {
        std::string m_user;
        std::string m_password;
    };
    auto typed = std::make_shared<Typed>();
    auto asked = std::make_shared<Question>();
    std::future<int> answer = asked->m_answer.get_future();
    {
        std::lock_guard lock(m_lock);
        if (m_closing || QThread::currentThread() == thread()) {
            PX_TRACE(m_trace, TraceChannel::General,
                     "PX::network password not asked, answered Cancel: %s",
                     question.m_server.c_str());
            return false;
        }
        m_questions.push_back(asked);
    }
    QMetaObject::invokeMethod(
        this,
        [this, asked, typed, server = question.m_server, name = user] {
            {
                std::lock_guard lock(m_lock);
                if (asked->m_answered)
                    return;
            }
            auto* dialog = new PasswordDialog(m_parent, m_texts);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &QDialog::finished, this, [this, dialog, asked, typed](int result) {
                if (result == QDialog::Accepted) {
                    std::lock_guard lock(m_lock);
                    if (!asked->m_answered) {
                        typed->m_user = dialog->UserName();
                        typed->m_password = dialog->TakePassword();
                    }
                }
                dialog->TakePassword();
                Answer(asked, result == QDialog::Accepted ? 1 : 0);
            });
            if (m_progress)
                m_progress->hide();
            dialog->Ask(server, name);
        },
        Qt::QueuedConnection);
    if (answer.get() != 1)
        return false;
    user = std::move(typed->m_user);
    password = std::move(typed->m_password);
    return true;
}

} // namespace pontix::ui
