#include "pipe/pipe_user_interaction.h"

#include "platform/text_encoding.h"
#include "platform/tick_count.h"

#include <cstdio>

namespace pontix {

namespace {

constexpr uint64_t kBarTotal = 1000;

std::string ElapsedText(uint32_t ms) {
    const uint32_t seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

} // namespace

PipeUserInteraction::PipeUserInteraction(Trace& trace, ServiceState& state, ServiceLink& link,
                                         ClientNotifier& notifier)
    : m_trace(trace), m_state(state), m_link(link), m_notifier(notifier) {}

int PipeUserInteraction::DefaultButton(uint32_t flags) {
    switch (flags & message_box::kButtonMask) {
    case message_box::kYesNo:
    case message_box::kYesNoCancel:
        return message_box::kIdNo;
    case message_box::kOkCancel:
        return message_box::kIdCancel;
    default:
        return message_box::kIdOk;
    }
}

int PipeUserInteraction::MessageBox(const std::string& text, const std::string& caption,
                                    uint32_t flags) {
    const int answer = m_notifier.ShowMessageBox(caption, text, flags);
    if (answer > 0)
        return answer;
    const int fallback = DefaultButton(flags);
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "PipeUserInteraction: no client answered the message \"%s\", default %d", text.c_str(),
             fallback);
    return fallback;
}

ConfirmAnswer PipeUserInteraction::ConfirmReplace(const ConfirmQuestion& question) {
    const auto answer =
        m_notifier.AskConfirmation(question.m_text, platform::Utf16FromAnsi(question.m_text), true);
    if (!answer) {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "PipeUserInteraction: no client answered \"%s\": the target is kept",
                 question.m_text.c_str());
        return ConfirmAnswer::No;
    }
    switch (*answer) {
    case kConfirmCancel:
        return ConfirmAnswer::Abort;
    case kConfirmReplace:
        return ConfirmAnswer::Yes;
    case kConfirmReplaceAll:
        return ConfirmAnswer::YesToAll;
    default:
        return ConfirmAnswer::No;
    }
}

ConfirmAnswer PipeUserInteraction::ConfirmDelete(const ConfirmQuestion& question) {
    const int button = MessageBox(question.m_text, question.m_caption,
                                  message_box::kYesNoCancel | message_box::kIconQuestion);
    switch (button) {
    case message_box::kIdYes:
        return ConfirmAnswer::Yes;
    case message_box::kIdCancel:
        return ConfirmAnswer::Abort;
    default:
        return ConfirmAnswer::No;
    }
}

bool PipeUserInteraction::AskNetworkPassword(const NetworkPasswordQuestion& question,
                                             std::string& user, std::string& password) {
    if (m_notifier.AskNetworkLogon(question.m_server, question.m_text, user, password))
        return true;
    PX_TRACE(m_trace, TraceChannel::Pipe, "PipeUserInteraction: no logon given for %s: cancel",
             question.m_server.c_str());
    return false;
}

void PipeUserInteraction::ProgressBegin(const std::string& title) {
    {
        std::lock_guard lock(m_progressLock);
        m_itemText = title;
        m_current = 0;
        m_beginTick = platform::TickCount();
        m_cancelPolled = false;
    }
    m_running.store(true);
    ++m_value;
}

void PipeUserInteraction::ProgressItem(const std::string& text) {
    {
        std::lock_guard lock(m_progressLock);
        m_itemText = text;
        m_current = 0;
    }
    ++m_value;
    SendProgress();
}

void PipeUserInteraction::ProgressStep(uint64_t index, uint64_t count) {
    {
        std::lock_guard lock(m_progressLock);
        m_current =
            count == 0 ? kBarTotal : (index >= count ? kBarTotal : index * kBarTotal / count);
    }
    ++m_value;
    SendProgress();
}

void PipeUserInteraction::ProgressEnd() {
    m_running.store(false);
    ++m_value;
}

void PipeUserInteraction::SendProgress() {
    // Data handed to the client's pipe carries its own progress; an aborted copy shows none.
    if (m_link.HostsAbort() || m_state.m_bPipelineSend.load() || m_state.m_noProgress.load())
        return;
    std::string text;
    uint64_t current = 0;
    uint32_t begin = 0;
    {
        std::lock_guard lock(m_progressLock);
        text = m_itemText;
        current = m_current;
        begin = m_beginTick;
    }
    m_notifier.CopyProgress(text, platform::Utf16FromAnsi(text),
                            ElapsedText(platform::TickCount() - begin), kBarTotal, current);
}

bool PipeUserInteraction::CancelRequested() {
    if (m_link.HostsAbort())
        return true;
    const uint32_t now = platform::TickCount();
    {
        std::lock_guard lock(m_progressLock);
        if (m_cancelPolled && now - m_lastCancelPoll < kCancelPollMs)
            return false;
        m_cancelPolled = true;
        m_lastCancelPoll = now;
    }
    return m_notifier.PollUserCancel() == 1;
}

} // namespace pontix
