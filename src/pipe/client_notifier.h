#pragma once

#include "app/registry_access.h"
#include "app/trace.h"
#include "pipe/named_pipe_server.h"
#include "pipe/pipe_client.h"
#include "pipe/pipe_settings.h"
#include "pipe/service_link.h"
#include "pipe/service_state.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pontix {

// The pipe of the suite that hears every notice nobody else takes.
inline constexpr const char* kSuiteNotifyPipe = "\\\\.\\pipe\\ZEV_KestruneGoInterCopyNotify";

// How long the notices wait for a client program.
struct ClientWaits {
    // For a busy pipe to take the connection.
    uint32_t m_busyMs = kPipeBusyWaitMs;
    // For the reply to a request that the program answers by itself.
    uint32_t m_replyMs = kPipeReplyWaitMs;
    // For the reply to a question that a person answers through the program (a replace
    // confirmation, a message box): one hour.
    uint32_t m_questionMs = 60 * 60 * 1000;
};

// Answers to a replace confirmation.
enum CopyConfirmCode : int {
    kConfirmCancel = 1,
    kConfirmReplace = 2,
    kConfirmSkip = 3,
    kConfirmReplaceAll = 4,
};

// The notices Pontix sends to the client programs' pipes: link changes, copy progress,
// confirmations and message boxes with their answers, the cancel poll, the bad-connection
// and network-mode notices and the pipeline data. Each send opens its own connection; a
// pipe that is missing or stays busy makes that send fail, and nothing is queued.
//
// The on-line and off-line notices go out on the notifier's own thread, in the order they were
// given, each send waiting no longer than for a busy pipe: a client program that does not read
// holds up neither the caller nor, for long, the others. A registered pipe that no longer
// exists when such a notice is sent is dropped from the registered pipes (its program is gone;
// it registers again when it comes back).
//
// Every reply is awaited for a bounded time (waits): a client program that takes a request and
// never answers holds the thread that asked no longer than that.
class ClientNotifier {
public:
    ClientNotifier(Trace& trace, ServiceState& state, ServiceLink& link, RegistryAccess& registry,
                   uint32_t bufferSize, ClientWaits waits = {});
    ClientNotifier(const ClientNotifier&) = delete;
    ClientNotifier& operator=(const ClientNotifier&) = delete;
    // Notices not yet sent are dropped; one being sent ends within its bounded waits.
    ~ClientNotifier();

    void RemoteOnline();
    void RemoteOffline();
    // Waits up to timeoutMs until the on-line and off-line notices given so far are sent.
    bool WaitLinkNoticesSent(uint32_t timeoutMs);
    // total and current are the progress bar's values (1000 and thousandths).
    void CopyProgress(const std::string& text, const std::u16string& wideText,
                      const std::string& elapsedText, std::uint64_t total, std::uint64_t current);
    // One of CopyConfirmCode, or nothing when nobody answered (no client, an empty reply or
    // none of the four answers); cancel when a client took the question and its reply did not
    // come within the question wait: a client that stays silent never has a file replaced.
    std::optional<int> AskConfirmation(const std::string& message,
                                       const std::optional<std::u16string>& wideMessage,
                                       bool severalItems);
    // The user name and password for a network place ("\\server\share") that refused this
    // user; `text` is the line shown above the fields and `user` comes in with the name given
    // last. True when the client's user gave them; false (Cancel) when nobody answered, the
    // client does not know the question, its user cancelled or the answer did not come within
    // the question wait. The password is never traced; the caller wipes it after use.
    bool AskNetworkLogon(const std::string& place, const std::string& text, std::string& user,
                         std::string& password);
    // 1 (and the hosts' abort flag set) when the user pressed cancel in the client program.
    int PollUserCancel();
    // The button the client's user chose, or -1 when no client answered. wideContent, when
    // not empty, is the content in its own wide form. A box whose answer did not come within
    // the question wait is not shown again on the suite's pipe.
    int ShowMessageBox(const std::string& title, const std::string& content, std::uint32_t type,
                       const std::u16string& wideContent = {});
    void NoticeBadConnection();
    // 1 when a client program took the network mode over or its program was started.
    int DetectNetworkMode();
    // True when the client accepted the block.
    bool SendPipelineData(const void* data, std::size_t length);

    // Sends a ZEVMSG text with the service marker and reads the reply text, awaited up to the
    // reply wait.
    bool Request(const std::string& pipe, const std::string& text, std::string& reply);
    bool Post(const std::string& pipe, const std::string& text);
    // How long a send waits for a busy pipe.
    void SetBusyWaitMs(uint32_t ms) {
        m_sender.SetBusyWaitMs(ms);
        m_busyWaitMs.store(ms);
    }
    PipeSettings& Settings() { return m_settings; }

private:
    // The job's notice pipe when one is set, else the suite's pipe.
    std::string NoticeDestination() const;
    // After a send to the job's pipe the current pipe name goes back to the suite's pipe.
    void AfterSend(const std::string& destination);
    void QueueLinkNotice(std::function<void()> send);
    void LinkNoticeLoop();
    // One exchange with a pipe whose reply is awaited up to replyWaitMs; false when the text
    // could not be sent. The last error tells a reply that did not come in time (121).
    bool Exchange(const std::string& pipe, const std::string& text, std::string& reply,
                  uint32_t replyWaitMs);
    // After a failed send: a pipe that does not exist leaves the registered pipes.
    void ForgetWhenGone(const std::string& pipe);

    Trace& m_trace;
    ServiceState& m_state;
    ServiceLink& m_link;
    RegistryAccess& m_registry;
    uint32_t m_bufferSize;
    const ClientWaits m_waits;
    PipeSettings m_settings;
    CNamedPipeServer m_sender;

    std::mutex m_progressLock;
    std::string m_lastProgressText;
    std::string m_lastElapsedText;
    std::uint64_t m_lastTotal = 0;
    std::uint64_t m_lastCurrent = 0;
    bool m_progressSent = false;
    std::uint32_t m_lastProgressTick = 0;

    std::mutex m_confirmLock;

    std::atomic<uint32_t> m_busyWaitMs;
    std::mutex m_linkNoticeLock;
    std::condition_variable m_linkNoticeChanged;
    std::deque<std::function<void()>> m_linkNotices;
    bool m_linkNoticeSending = false;
    // Also read by the notice being sent, which stops at its next pipe.
    std::atomic<bool> m_stopLinkNotices{false};
    // Last: it starts once everything it uses is there.
    std::thread m_linkNoticeThread;
};

} // namespace pontix
