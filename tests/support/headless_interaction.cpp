#include "support/headless_interaction.h"

#include "app/trace.h"

namespace pontix {

namespace {

int SafeMessageBoxResult(uint32_t flags) {
    switch (flags & message_box::kButtonMask) {
    case message_box::kOk:
        return message_box::kIdOk;
    case message_box::kYesNo:
        return message_box::kIdNo;
    default:
        return message_box::kIdCancel;
    }
}

const char* AnswerName(ConfirmAnswer answer) {
    switch (answer) {
    case ConfirmAnswer::Yes:
        return "Yes";
    case ConfirmAnswer::No:
        return "No";
    case ConfirmAnswer::YesToAll:
        return "Yes to all";
    case ConfirmAnswer::Abort:
        return "Abort";
    }
    return "?";
}

} // namespace

HeadlessInteraction::HeadlessInteraction(Trace& trace) : m_trace(trace) {}

int HeadlessInteraction::MessageBox(const std::string& text, const std::string& caption,
                                    uint32_t flags) {
    int result = SafeMessageBoxResult(flags);
    {
        std::lock_guard lock(m_lock);
        Question question;
        question.m_asked = Asked::MessageBox;
        question.m_text = text;
        question.m_caption = caption;
        question.m_flags = flags;
        m_questions.push_back(std::move(question));
        if (!m_messageBoxAnswers.empty()) {
            result = m_messageBoxAnswers.front();
            m_messageBoxAnswers.pop_front();
        }
    }
    PX_TRACE(m_trace, TraceChannel::General, "PX::Headless message box [%s] %s -> %d",
             caption.c_str(), text.c_str(), result);
    return result;
}

ConfirmAnswer HeadlessInteraction::ConfirmReplace(const ConfirmQuestion& question) {
    ConfirmAnswer answer = ConfirmAnswer::No;
    {
        std::lock_guard lock(m_lock);
        m_questions.push_back({Asked::Replace,
                               question.m_text,
                               question.m_caption,
                               0,
                               question.m_kind,
                               question.m_path,
                               {}});
        if (!m_confirmAnswers.empty()) {
            answer = m_confirmAnswers.front();
            m_confirmAnswers.pop_front();
        }
    }
    PX_TRACE(m_trace, TraceChannel::General, "PX::Headless replace confirmation %s -> %s",
             question.m_path.c_str(), AnswerName(answer));
    return answer;
}

ConfirmAnswer HeadlessInteraction::ConfirmDelete(const ConfirmQuestion& question) {
    ConfirmAnswer answer = ConfirmAnswer::No;
    {
        std::lock_guard lock(m_lock);
        m_questions.push_back({Asked::Delete,
                               question.m_text,
                               question.m_caption,
                               0,
                               question.m_kind,
                               question.m_path,
                               {}});
        if (!m_confirmAnswers.empty()) {
            answer = m_confirmAnswers.front();
            m_confirmAnswers.pop_front();
        }
    }
    PX_TRACE(m_trace, TraceChannel::General, "PX::Headless delete confirmation %s -> %s",
             question.m_path.c_str(), AnswerName(answer));
    return answer;
}

void HeadlessInteraction::ProgressBegin(const std::string&) {
    m_progressRunning = true;
    ++m_progressValue;
}

void HeadlessInteraction::ProgressItem(const std::string& text) {
    {
        std::lock_guard lock(m_lock);
        m_progressItems.push_back(text);
    }
    ++m_progressValue;
}

void HeadlessInteraction::ProgressStep(uint64_t, uint64_t) {
    ++m_progressValue;
}

void HeadlessInteraction::ProgressEnd() {
    m_progressRunning = false;
}

bool HeadlessInteraction::CancelRequested() {
    std::lock_guard lock(m_lock);
    if (!m_cancelAfter)
        return false;
    return m_cancelPolls++ >= *m_cancelAfter;
}

void HeadlessInteraction::QueueConfirmAnswer(ConfirmAnswer answer) {
    std::lock_guard lock(m_lock);
    m_confirmAnswers.push_back(answer);
}

bool HeadlessInteraction::AskNetworkPassword(const NetworkPasswordQuestion& asked,
                                             std::string& user, std::string& password) {
    std::lock_guard lock(m_lock);
    Question question;
    question.m_asked = Asked::NetworkPassword;
    question.m_text = asked.m_text;
    question.m_path = asked.m_server;
    question.m_user = user;
    m_questions.push_back(std::move(question));
    if (m_logons.empty())
        return false;
    user = m_logons.front().first;
    password = m_logons.front().second;
    m_logons.pop_front();
    return true;
}

void HeadlessInteraction::QueueNetworkLogon(std::string user, std::string password) {
    std::lock_guard lock(m_lock);
    m_logons.emplace_back(std::move(user), std::move(password));
}

void HeadlessInteraction::QueueMessageBoxAnswer(int result) {
    std::lock_guard lock(m_lock);
    m_messageBoxAnswers.push_back(result);
}

void HeadlessInteraction::RequestCancelAfter(std::optional<uint64_t> polls) {
    std::lock_guard lock(m_lock);
    m_cancelAfter = polls;
    m_cancelPolls = 0;
}

std::vector<HeadlessInteraction::Question> HeadlessInteraction::Questions() const {
    std::lock_guard lock(m_lock);
    return m_questions;
}

std::vector<std::string> HeadlessInteraction::ProgressItems() const {
    std::lock_guard lock(m_lock);
    return m_progressItems;
}

void HeadlessInteraction::ClearRecords() {
    std::lock_guard lock(m_lock);
    m_questions.clear();
    m_progressItems.clear();
}

} // namespace pontix
