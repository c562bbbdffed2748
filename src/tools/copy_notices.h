#pragma once

#include "pipe/pipe_service_handler.h"
#include "platform/sync.h"
#include "tools/copy_progress.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {
class CXMLMsg;
}

namespace pontix::tools {

// The answers to a replace question, with the codes pontix gives them.
enum class ReplaceAnswer { Cancel = 1, Yes = 2, No = 3, All = 4 };

// What the user sees of a copy, and the questions put to them.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    virtual void Progress(const ProgressNotice& notice) = 0;
    virtual ReplaceAnswer AskReplace(const std::string& message, bool severalItems) = 0;
    // A message box pontix wants shown; error is set for a stop or warning icon.
    virtual void Message(const std::string& title, const std::string& text, bool error) = 0;
    // The user name and password for a network place of this PC ("\\server\share") that
    // refused pontix; `user` comes in with the name given last. False for Cancel, which is
    // all an observer that cannot ask gives.
    virtual bool AskLogon(const std::string& place, const std::string& text, std::string& user,
                          std::string& password) {
        (void)place;
        (void)text;
        (void)user;
        (void)password;
        return false;
    }
};

// Answers the notices that pontix sends to the client's pipe during one copy job: progress,
// replace questions, message boxes, network logons, the user-cancel poll, on line and off line, and
// the job's finish notice (recognised by its command and session id).
class CopyNotices : public PipeServiceHandler {
public:
    CopyNotices(std::string finishCommand, std::string sessionId, CopyObserver& observer)
        : m_finishCommand(std::move(finishCommand)), m_sessionId(std::move(sessionId)),
          m_observer(observer) {}

    // The reply text to one notice (the text after the marker).
    std::string Answer(std::string_view notice);
    void ServiceProvider(std::string_view message, PipeReplyBuffer& reply) override;

    bool Finished() const { return m_finished.IsSignalled(); }
    // True once the finish notice came, within the time-out.
    bool WaitFinished(uint32_t timeoutMs) {
        return m_finished.Wait(timeoutMs) == platform::WaitResult::Signalled;
    }
    bool RemoteWentOffline() const { return m_offline.load(); }
    // From now on the cancel poll answers that the user pressed cancel.
    void RequestCancel() { m_cancel.store(true); }
    bool CancelRequested() const { return m_cancel.load(); }
    // The texts of the error messages pontix showed during the job.
    std::vector<std::string> Errors() const;
    // How long pontix has told nothing new of the job (counted from construction): cancel
    // polls and repeated progress do not count. Zero while a notice is being answered, since
    // a question may wait for the user as long as it takes.
    std::chrono::milliseconds QuietFor() const;

private:
    // Sets news when the notice tells something new of the job.
    std::string AnswerNotice(std::string_view text, bool& news);
    std::string AnswerMessageBox(CXMLMsg& notice);
    // The reply carries the password: every copy made here is wiped.
    std::string AnswerLogon(CXMLMsg& notice);

    const std::string m_finishCommand;
    const std::string m_sessionId;
    CopyObserver& m_observer;
    platform::Event m_finished{platform::Event::Reset::Manual};
    std::atomic<bool> m_offline{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_answering{0};
    std::atomic<std::chrono::steady_clock::rep> m_lastNotice{
        std::chrono::steady_clock::now().time_since_epoch().count()};
    std::mutex m_progressLock;
    ProgressNotice m_lastProgress;
    mutable std::mutex m_errorsLock;
    std::vector<std::string> m_errors;
};

// The Windows id of the button a client chooses for a message box of this type when it
// cannot ask: OK where there is only OK, else the button that changes nothing (Cancel, No
// or Abort).
int SafeMessageBoxAnswer(int type);

} // namespace pontix::tools
