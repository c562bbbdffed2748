#pragma once

#include "app/trace.h"
#include "hosts/user_interaction.h"
#include "pipe/client_notifier.h"
#include "pipe/service_link.h"
#include "pipe/service_state.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace pontix {

// The headless front end: questions, message boxes and progress of a host operation go to
// the client program whose job runs (its notice pipe, else the suite's pipe). A question
// that no client answers takes the safe default (No, Cancel), and the default is traced.
class PipeUserInteraction : public UserInteraction {
public:
    // How often the client is asked whether its user pressed cancel.
    static constexpr uint32_t kCancelPollMs = 1000;

    PipeUserInteraction(Trace& trace, ServiceState& state, ServiceLink& link,
                        ClientNotifier& notifier);

    int MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
    ConfirmAnswer ConfirmReplace(const ConfirmQuestion& question) override;
    ConfirmAnswer ConfirmDelete(const ConfirmQuestion& question) override;
    // Asks the client program whose job runs; Cancel when it gives no logon.
    bool AskNetworkPassword(const NetworkPasswordQuestion& question, std::string& user,
                            std::string& password) override;

    void ProgressBegin(const std::string& title) override;
    bool ProgressRunning() const override { return m_running.load(); }
    void ProgressItem(const std::string& text) override;
    void ProgressStep(uint64_t index, uint64_t count) override;
    void ProgressHide() override {}
    void ProgressShow() override {}
    void ProgressEnd() override;
    uint64_t ProgressValue() const override { return m_value.load(); }
    bool CancelRequested() override;

    // The button a message box defaults to when nobody answers: No, else Cancel, else OK.
    static int DefaultButton(uint32_t flags);

private:
    void SendProgress();

    Trace& m_trace;
    ServiceState& m_state;
    ServiceLink& m_link;
    ClientNotifier& m_notifier;

    std::atomic<bool> m_running{false};
    std::atomic<uint64_t> m_value{0};
    std::mutex m_progressLock;
    std::string m_itemText;
    uint64_t m_current = 0; // thousandths
    uint32_t m_beginTick = 0;
    uint32_t m_lastCancelPoll = 0;
    bool m_cancelPolled = false;
};

} // namespace pontix
