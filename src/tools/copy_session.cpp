#include "tools/copy_session.h"

#include "pipe/named_pipe_server.h"
#include "pipe/pipe_name.h"
#include "platform/process.h"
#include "tools/service_replies.h"
#include "tools/service_vocabulary.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace pontix::tools {

namespace {

constexpr uint32_t kNoticeBufferBytes = 64 * 1024;
constexpr int kWaitSliceMs = 200;

std::atomic<unsigned> g_uniqueCounter{0};

std::string UniqueSuffix() {
    return std::to_string(platform::CurrentProcessId()) + "-" +
           std::to_string(g_uniqueCounter.fetch_add(1));
}

// The notice pipe of one session: listening while the object lives; its socket file is
// removed afterwards, since pontix keeps the name in its list of client pipes.
class NoticePipe {
public:
    NoticePipe(Trace& trace, PipeServiceHandler& handler)
        : m_name(UniqueNoticePipeName()),
          m_settings(PipeParams{m_name, kNoticeBufferBytes, kNoticeBufferBytes}),
          m_server(m_settings, trace, &handler) {}
    ~NoticePipe() {
        m_server.StopListen();
        if (const auto path = PipeSocketPath(m_name)) {
            std::error_code ignored;
            std::filesystem::remove(*path, ignored);
        }
    }
    bool Start() { return m_server.StartListen() && m_server.WaitListening(10000); }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    PipeSettings m_settings;
    CNamedPipeServer m_server;
};

CopyOutcome Failed(std::string error, bool cancelled = false) {
    CopyOutcome outcome;
    outcome.error = std::move(error);
    outcome.cancelled = cancelled;
    return outcome;
}

} // namespace

std::string UniqueNoticePipeName() {
    return FullPipeName("pontixctl-" + UniqueSuffix());
}

std::string UniqueSessionId() {
    return "pontixctl-" + UniqueSuffix();
}

CopySession::CopySession(ServiceClient& client, Trace& trace, CopyObserver& observer,
                         std::function<bool(int)> waitInterrupt, CopySessionOptions options)
    : m_client(client), m_trace(trace), m_observer(observer),
      m_waitInterrupt(std::move(waitInterrupt)), m_options(options) {}

CopyOutcome CopySession::Run(CopyJob job) {
    job.sessionId = UniqueSessionId();
    const bool upload = job.direction == CopyDirection::Upload;
    CopyNotices notices(upload ? vocab::kUploadFinish : vocab::kDownloadFinish, job.sessionId,
                        m_observer);
    NoticePipe pipe(m_trace, notices);
    if (!pipe.Start())
        return Failed("cannot listen on the notice pipe " + pipe.Name());
    job.noticePipe = pipe.Name();

    const auto reply = m_client.Request(CopyRequest(job));
    if (!reply)
        return Failed(m_client.LastError());
    if (DeviceIsRemoved(*reply))
        return Failed("the bridge is not connected to the other PC");
    const OperationResult accepted = ParseOperationResult(*reply);
    if (!accepted.success)
        return Failed(accepted.answered
                          ? "pontix refused the copy" + (accepted.errorText.empty()
                                                             ? std::string()
                                                             : ": " + accepted.errorText)
                          : "pontix gave no answer to the copy request");

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastStatus = start;
    bool interruptedOnce = false;
    while (!notices.Finished()) {
        if (notices.RemoteWentOffline())
            return Failed("the other PC went off line");
        if (m_waitInterrupt(kWaitSliceMs)) {
            if (interruptedOnce)
                return Failed("interrupted; the job may still run in pontix", true);
            interruptedOnce = true;
            notices.RequestCancel();
            m_client.Request(CommandRequest(vocab::kUserCancel));
        }
        const auto now = Clock::now();
        if (m_options.timeoutSeconds > 0 &&
            now - start > std::chrono::seconds(m_options.timeoutSeconds)) {
            notices.RequestCancel();
            m_client.Request(CommandRequest(vocab::kUserCancel));
            return Failed("the copy did not finish within " +
                          std::to_string(m_options.timeoutSeconds) + " s; cancelled");
        }
        if (m_options.quietLimitSeconds > 0 &&
            notices.QuietFor() > std::chrono::seconds(m_options.quietLimitSeconds)) {
            // Not cancelled in pontix: the operation it runs may be another client's.
            notices.RequestCancel();
            return Failed("pontix has sent nothing about the copy for " +
                          std::to_string(m_options.quietLimitSeconds) +
                          " s; it may not be able to run it");
        }
        if (now - lastStatus >= std::chrono::milliseconds(m_options.statusIntervalMs)) {
            lastStatus = now;
            const auto status = m_client.Request(CommandRequest(vocab::kConnectionStatus));
            if (!status && !notices.Finished())
                return Failed("pontix went away: " + m_client.LastError());
            if (status) {
                const ConnectionStatus parsed = ParseConnectionStatus(*status);
                if (parsed.answered && !parsed.remoteOn && !notices.Finished())
                    return Failed("the other PC went off line");
            }
        }
    }

    CopyOutcome outcome;
    const std::vector<std::string> errors = notices.Errors();
    outcome.cancelled = notices.CancelRequested();
    if (!errors.empty()) {
        outcome.error = errors.front();
        outcome.errorShown = true;
    } else if (outcome.cancelled)
        outcome.error = "cancelled";
    outcome.success = errors.empty() && !outcome.cancelled;
    return outcome;
}

} // namespace pontix::tools
