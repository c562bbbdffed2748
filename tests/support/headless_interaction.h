#pragma once

#include "hosts/user_interaction.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pontix {

class Trace;

// The user of the hosts in tests: every question takes the safe default (No for a
// confirmation, Cancel or No for a message box) unless an answer was queued for it, is
// traced, and is recorded so the test can check what was asked.
class HeadlessInteraction : public UserInteraction {
public:
    enum class Asked { MessageBox, Replace, Delete, NetworkPassword };

    struct Question {
        Asked m_asked = Asked::MessageBox;
        std::string m_text;
        std::string m_caption;
        uint32_t m_flags = 0;                              // message boxes
        ConfirmKind m_kind = ConfirmKind::ReplaceExisting; // confirmations
        std::string m_path;                                // the server line of a password question
        std::string m_user; // the user name a password question came in with
    };

    explicit HeadlessInteraction(Trace& trace);

    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    ConfirmAnswer ConfirmReplace(const ConfirmQuestion& question) override;
    ConfirmAnswer ConfirmDelete(const ConfirmQuestion& question) override;

    void ProgressBegin(const std::string& title) override;
    bool ProgressRunning() const override { return m_progressRunning; }
    void ProgressItem(const std::string& text) override;
    void ProgressStep(uint64_t index, uint64_t count) override;
    void ProgressHide() override {}
    void ProgressShow() override {}
    void ProgressEnd() override;
    uint64_t ProgressValue() const override { return m_progressValue; }

    bool CancelRequested() override;

    bool AskNetworkPassword(const NetworkPasswordQuestion& question, std::string& user,
                            std::string& password) override;

    // Scripting: answers taken in order by the next confirmations and message boxes.
    void QueueConfirmAnswer(ConfirmAnswer answer);
    void QueueMessageBoxAnswer(int result);
    // OK with these texts, for the next network password question (Cancel when none).
    void QueueNetworkLogon(std::string user, std::string password);
    // Cancel is requested from the `polls`-th poll on (0: at once); nothing: never.
    void RequestCancelAfter(std::optional<uint64_t> polls);

    std::vector<Question> Questions() const;
    std::vector<std::string> ProgressItems() const;
    void ClearRecords();

private:
    Trace& m_trace;
    mutable std::mutex m_lock;
    std::deque<ConfirmAnswer> m_confirmAnswers;
    std::deque<int> m_messageBoxAnswers;
    std::deque<std::pair<std::string, std::string>> m_logons;
    std::vector<Question> m_questions;
    std::vector<std::string> m_progressItems;
    std::optional<uint64_t> m_cancelAfter;
    uint64_t m_cancelPolls = 0;
    std::atomic<bool> m_progressRunning{false};
    std::atomic<uint64_t> m_progressValue{0};
};

} // namespace pontix
