#include "hosts/host_shared_state.h"

#include <thread>

namespace pontix {

void HostSharedState::SetErrorDesc(std::u16string_view text) {
    if (text.size() > kErrorDescUnits - 1) {
        text = text.substr(0, kErrorDescUnits - 1);
        // Never leave half of a surrogate pair at the cut.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.remove_suffix(1);
    }
    std::lock_guard lock(m_errorLock);
    m_lpwErrorDesc.assign(text);
}

std::u16string HostSharedState::ErrorDesc() const {
    std::lock_guard lock(m_errorLock);
    return m_lpwErrorDesc;
}

void HostSharedState::SignalReply(int status, std::string text) {
    {
        std::lock_guard lock(m_replyLock);
        m_replyStatus = status;
        m_replyText = std::move(text);
        m_replySet = true;
        m_FileOprStatus = status;
    }
    m_replyChanged.notify_all();
    // Gives the waiting operation the processor before the signaller goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void HostSharedState::ResetReply() {
    std::lock_guard lock(m_replyLock);
    m_replyText.clear();
    m_replySet = false;
}

bool HostSharedState::WaitReply(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_replyLock);
    return m_replyChanged.wait_for(lock, timeout, [&] { return m_replySet; });
}

bool HostSharedState::ReplySignalled() const {
    std::lock_guard lock(m_replyLock);
    return m_replySet;
}

std::string HostSharedState::ReplyText() const {
    std::lock_guard lock(m_replyLock);
    return m_replyText;
}

void HostSharedState::SignalAnswer(int value) {
    {
        std::lock_guard lock(m_answerLock);
        m_answer = value;
    }
    m_answerChanged.notify_one();
}

std::optional<int> HostSharedState::WaitAnswer(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_answerLock);
    m_answerChanged.wait_for(lock, timeout, [&] { return m_answer.has_value(); });
    auto answer = m_answer;
    m_answer.reset();
    return answer;
}

} // namespace pontix
