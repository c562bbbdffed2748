#pragma once

// The skinned progress dialog of long file operations ("Progress Information"): the current
// item, a bar of 0..1000, the time and amount line, a second line and Cancel. Cancel and
// Alt+C set the cancel request that the copy and delete loops read; neither closes the
// dialog, which its owner ends. A timer refreshes the time line and the bar twice a second
// from what the owner last reported.
#include "ui/skinned_dialog.h"

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <string>

namespace pontix {
class LanguageTexts;
}

namespace pontix::ui {

class SkinnedButton;
class SkinnedProgressBar;
class SkinnedStatic;

class ProgressDialog : public SkinnedDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;

    // `cancelRequest` is the flag the operation polls; Begin clears it, Cancel sets it.
    ProgressDialog(QWidget* parent, LanguageTexts& texts, std::atomic<bool>& cancelRequest);

    // A new operation: clears the cancel request, the counts and the lines, restarts the
    // clock and the refresh timer. Showing the dialog is the owner's choice.
    void Begin();
    // Stops the refresh timer and hides the dialog.
    void End();

    // A new item: its text, the clock restarted, the amount line and bar cleared. A file
    // transfer shows the elapsed time at once.
    void SetItem(const std::string& text, bool fileTransfer);
    // Items done of a counted operation; the bar shows current of total. A current count of
    // 1 restarts the clock.
    void SetCounts(uint64_t current, uint64_t total);
    // Bytes done of the running file transfer and the size of its file.
    void SetTransfer(uint64_t done, uint64_t total, uint64_t itemSize);
    void SetSecondLine(const std::string& text);

    bool Cancelled() const { return m_cancelRequest.load(); }

    // The time line and the bar from the last report (the refresh timer calls it).
    void Refresh();

    // Escape does not close the dialog: only its owner ends it.
    void reject() override {}

signals:
    // Cancel or Alt+C was pressed (the cancel request is already set).
    void cancelRequested();

private:
    double ElapsedSeconds() const;
    void RequestCancel();

    std::atomic<bool>& m_cancelRequest;
    SkinnedStatic* m_item;
    SkinnedProgressBar* m_bar;
    SkinnedStatic* m_amount;
    SkinnedStatic* m_second;
    SkinnedButton* m_cancel;
    QTimer m_refresh;
    QElapsedTimer m_clock;

    uint64_t m_current = 0;
    uint64_t m_total = 0;
    bool m_transfer = false;
    uint64_t m_done = 0;
    uint64_t m_transferTotal = 0;
    uint64_t m_itemSize = 0;
};

} // namespace pontix::ui
