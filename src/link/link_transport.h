#pragma once

#include "app/mailbox.h"
#include "app/trace.h"
#include "link/bridge_provider.h"
#include "link/frame_list.h"
#include "link/link_hooks.h"
#include "link/link_queues.h"
#include "link/link_state.h"
#include "link/rx_dispatcher.h"
#include "link/worker_thread.h"
#include "platform/sync.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace pontix {

// The link of one instance: its queues, its four threads (transmit line, device watch,
// receive data, transmit file data) and the handling of the link's messages on the main
// thread (device check 4027, link events 4029, the transfer indicator 1025).
class LinkTransport {
public:
    struct Options {
        // The breath taken after each packet of a batch.
        std::chrono::milliseconds batchPause{1};
    };

    LinkTransport(Trace& trace, MainThreadMailbox& mailbox, BridgeProvider& provider,
                  LinkHooks& hooks, std::uint32_t firstSessionId, Options options);
    LinkTransport(Trace& trace, MainThreadMailbox& mailbox, BridgeProvider& provider,
                  LinkHooks& hooks, std::uint32_t firstSessionId)
        : LinkTransport(trace, mailbox, provider, hooks, firstSessionId, Options{}) {}
    ~LinkTransport();
    LinkTransport(const LinkTransport&) = delete;
    LinkTransport& operator=(const LinkTransport&) = delete;

    LinkQueues& Queues() { return m_queues; }
    LinkState& State() { return m_state; }
    RxDispatcher& Receiver() { return m_rx; }

    // This PC's line name, carried by the login and the logout.
    void SetLineName(std::string name);
    std::string LineName() const;

    // Starts the four threads. Reports which of the transmit line and device watch failed.
    struct StartResult {
        bool txLine = false, deviceWatch = false, rxData = false, txFileData = false;
    };
    StartResult StartThreads();
    // Clears the four run flags (device watch, file data, receive, transmit line).
    void ClearRunFlags();
    // Waits for each thread in the shutdown order (transmit line, file data, receive, device
    // watch), `timeout` each; a thread that overstays is given up (left running).
    void WaitThreads(std::chrono::milliseconds timeout);
    // A thread was given up and still runs: it may still use the queues, the state, the
    // receiver, the hooks and everything they reach, so none of it may be freed yet.
    bool ThreadsGivenUp() const;
    // Waits until every given-up thread has ended (the owner's last step before it frees).
    void WaitGivenUpThreads();

    // Main-thread handlers.
    void DeviceCheck();                       // message 4027: Check6511_xp2k
    void HandleLinkEvent(std::uint16_t code); // message 4029
    // Empties the kernels and every link queue.
    void ClearLink();
    // The other PC went off line (also run on the transmit-line thread).
    void RemoteOffline();
    // The transfer indicator as last sent with 1025.
    bool IndicatorBusy() const { return m_indicatorBusy.load(); }

    // Thread bodies.
    void ThreadZevTxLine_xp2k();
    // The transmit line's state machine, one pass at a time (the thread runs these).
    void TxLineStart();
    void TxLinePass();
    void ThreadZev();
    void ThreadZevRxData();
    void ThreadZevTxFileData();

private:
    enum class LineState { Send, Receive, Poll, Pause, Hold };
    struct TxLineLoop {
        LineState s = LineState::Poll;
        std::uint32_t retries = 0;  // r
        std::uint32_t announce = 0; // N
        std::uint32_t receive = 0;  // M
        bool firstPass = true;
        int d93a = 0;
        int passesWithoutEngine = 0;
        std::uint32_t firstPassWithoutEngine = 0;
        bool idle = false;
        std::uint32_t idleStart = 0;
        // The link time-out the hold state sends (a module's hold time).
        std::uint16_t holdTimeOut = 1600;
        // The link event this thread posted last.
        std::optional<std::uint16_t> lastEventPosted;
        // The tick of the last pass that moved frames or saw the bridge busy; the quiet
        // pace starts a while after it.
        std::uint32_t lastTraffic = 0;
    };

    std::uint16_t SendBatch(LinkEngine& engine, std::uint32_t& frames);
    std::uint16_t ReceiveBatch(LinkEngine& engine, std::uint32_t frames);
    bool IsNewFrameDespiteItsNumber(const std::uint8_t* frame) const;
    std::uint16_t GetRemoteState_xp2k(LinkEngine& engine, std::uint8_t* answer,
                                      std::uint16_t announce);
    int CheckD93A(LinkEngine* engine);
    void ServeDiskRequest(LinkEngine& engine, const std::uint8_t* answer);
    void SetTransferActive(bool active);
    void UpdateTransferIndicator();
    void Post(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam = 0) {
        m_mailbox.PostFrameMessage(id, wParam, lParam);
    }
    void ResendLastFrame();
    void RecycleLastFrame();
    // The link went down: the pending remote operation ends, the main frame hears of it and
    // the other PC goes off line here.
    void OnLinkDown(std::uint16_t result);
    void LinkDownInBatch();
    void PostLinkEvent(std::uint16_t result);
    static void SleepMs(unsigned ms);
    // The sleep of a pass that found nothing to do: frames queued meanwhile end it at once.
    void WaitForWork(unsigned ms);
    // The sleep after a pass whose only news was that the other PC is there: the pass's own
    // short sleep while the link was busy lately, the quiet pace once it has been still.
    unsigned QuietSleepMs(unsigned busyMs) const;

    Trace& m_trace;
    MainThreadMailbox& m_mailbox;
    BridgeProvider& m_provider;
    LinkHooks& m_hooks;
    LinkState m_state;
    LinkQueues m_queues;
    RxDispatcher m_rx;

    mutable std::mutex m_lineNameLock;
    std::string m_lineName = "TXLIN1";

    // Main thread only.
    std::mutex m_deviceCheckLock;
    std::uint32_t m_lastLinkEvent = 0xFFFFFFFF;

    // Transmit-line thread only.
    TxLineLoop m_line;
    bool m_d93aSupported = false;
    std::uint8_t m_siteByte = 0xFF;
    std::uint8_t m_aryD93A[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The header of the last frame taken from the bridge, to tell a repeat from a new frame
    // that carries the same number.
    std::optional<FrameHeader> m_lastFrameRead;

    // Device-watch thread: the indicator as shown.
    std::atomic<bool> m_indicatorBusy{false};

    // Set when the run flags are cleared: the threads that sleep long wake for it.
    platform::Event m_stopRequested{platform::Event::Reset::Manual};

    WorkerThread m_txLine;
    WorkerThread m_deviceWatch;
    WorkerThread m_rxData;
    WorkerThread m_txFileData;
};

} // namespace pontix
