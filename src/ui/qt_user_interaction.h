#pragma once

// The explorer's questions and progress display. Its hosts and drivers run on the host
// worker: a question is shown on the GUI thread (a window-modal dialog opened with open(),
// never a nested event loop) while the worker waits for the answer; the progress values are
// written by the worker into atomics that a GUI timer shows in the skinned progress dialog.
// Replace and delete confirmations use the skinned replace dialog, which offers its "all"
// answers when the transfer holds several items. Closing the program answers every open
// question the safe way (Cancel, No).

#include "hosts/user_interaction.h"
#include "ui/replace_dialog.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;

namespace pontix {
class ClipboardState;
class HostSharedState;
class LanguageTexts;
class Trace;
} // namespace pontix

namespace pontix::ui {

class ProgressDialog;

class QtUserInteraction : public QObject, public UserInteraction {
    Q_OBJECT
public:
    // `parent` owns the dialogs; `shared` holds the abort flag the hosts poll; `clipboard`
    // says whether the running transfer holds several items.
    QtUserInteraction(QWidget* parent, HostSharedState& shared, const ClipboardState& clipboard,
                      LanguageTexts& texts, Trace& trace);
    ~QtUserInteraction() override;
    // The window the dialogs belong to, once it exists (GUI thread).
    void SetWindow(QWidget* parent) { m_parent = parent; }

    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    ConfirmAnswer ConfirmReplace(const ConfirmQuestion& question) override;
    ConfirmAnswer ConfirmDelete(const ConfirmQuestion& question) override;

    void ProgressBegin(const std::string& title) override;
    bool ProgressRunning() const override { return m_running.load(); }
    void ProgressItem(const std::string& text) override;
    void ProgressStep(uint64_t index, uint64_t count) override;
    void ProgressHide() override { m_hidden.store(true); }
    void ProgressShow() override { m_hidden.store(false); }
    void ProgressEnd() override;
    uint64_t ProgressValue() const override { return m_moves.load(); }
    bool CancelRequested() override { return m_cancel.load(); }

    // GUI thread, when the session ends under a running transfer: its cancel request is set,
    // as the progress dialog's Cancel does.
    void CancelRunningTransfer();

    // GUI thread, when the program closes: every open and every coming question is answered
    // the safe way, and the progress display goes.
    void Shutdown();

private:
    enum class QuestionKind { Box, Replace, Delete };
    struct Question {
        QuestionKind m_kind = QuestionKind::Box;
        std::string m_text;
        std::string m_caption;
        int m_buttons = 0; // QMessageBox::StandardButtons
        int m_icon = 0;    // QMessageBox::Icon
        std::promise<int> m_answer;
        bool m_answered = false;
    };

    // Worker: shows the question on the GUI thread and waits for the pressed button (a
    // QMessageBox::StandardButton, or a ReplaceButton for a confirmation), or 0 when the
    // program closes first.
    int Ask(const std::shared_ptr<Question>& question);
    void Show(const std::shared_ptr<Question>& question);
    QDialog* MakeBox(const std::shared_ptr<Question>& question);
    QDialog* MakeConfirmation(const std::shared_ptr<Question>& question);
    void Answer(const std::shared_ptr<Question>& question, int button);
    ConfirmAnswer Confirm(QuestionKind kind, const ConfirmQuestion& question);
    void UpdateProgress();
    ProgressDialog& Progress();

    QWidget* m_parent;
    HostSharedState& m_shared;
    const ClipboardState& m_clipboard;
    LanguageTexts& m_texts;
    Trace& m_trace;

    std::mutex m_lock; // guards the questions, the progress texts and m_closing
    std::vector<std::shared_ptr<Question>> m_questions;
    bool m_closing = false;
    std::string m_title;
    std::string m_item;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_hidden{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<uint64_t> m_index{0};
    std::atomic<uint64_t> m_count{0};
    std::atomic<uint64_t> m_moves{0};
    // Counted by the worker, compared by the GUI thread: a new operation, a new item.
    std::atomic<uint64_t> m_begins{0};
    std::atomic<uint64_t> m_items{0};

    // GUI thread only.
    QPointer<QDialog> m_box; // the question shown now
    ReplaceFlags m_replaceFlags;
    QPointer<ProgressDialog> m_progress;
    uint64_t m_shownBegin = 0;
    uint64_t m_shownItem = 0;
    uint64_t m_shownIndex = 0;
    uint64_t m_shownCount = 0;
    QTimer m_progressTimer;

public:
    // Worker: the password dialog, window-modal, while the worker waits; Cancel when the
    // program closes first. The password only passes through; it is never traced or kept.
    bool AskNetworkPassword(const NetworkPasswordQuestion& question, std::string& user,
                            std::string& password) override;
};

} // namespace pontix::ui
