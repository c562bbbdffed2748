#pragma once

// Requests that arrive from the other PC over the U-Channel: the few this program serves
// itself (operation reports, logon and privilege questions, moves to the trash, drive
// information, starting programs and the network-mode program) and the hand-over of every
// other request, and of the answers to this PC's own requests, to the listening client
// program.

#include "app/registry_access.h"
#include "app/trace.h"
#include "pipe/client_notifier.h"
#include "pipe/credential_gate.h"
#include "pipe/service_link.h"
#include "pipe/service_state.h"
#include "pipe/u_channel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pontix {

// What the forwarding asks of this PC beyond the pipe service: the system information,
// the trash, and the user's account.
class RemoteRequestHost {
public:
    virtual ~RemoteRequestHost() = default;
    // The system information message as text, for both paths empty.
    virtual std::string ComposeSystemInfoText() = 0;
    // Moves the files and folders (Windows form) to the trash; false when one failed.
    virtual bool MoveToTrash(const std::vector<std::u16string>& paths) = 0;
    // The logged-on user as domain and name.
    virtual std::pair<std::string, std::string> LogonUser() = 0;
    // Whether the user's credentials are valid; never logs the password.
    virtual bool CheckCredentials(const std::string& domain, const std::string& user,
                                  const std::string& password) = 0;
    virtual bool UserIsAdministrator() = 0;
    // The folder of this program's file, where started programs run.
    virtual std::string ProgramFolder() = 0;
    // Whether this PC's user lets the other PC start programs here.
    virtual bool AcceptRemoteRun() = 0;
};

// The system generation this PC reports to the other PC's privilege questions.
struct SystemFlags {
    int m_osClass = 7;
    bool m_newerSystem = true;
};

class CServerNodeNotify {
public:
    // The other PC's password checks pass through logonChecks.
    CServerNodeNotify(Trace& trace, ServiceState& state, ServiceLink& link, UChannel& channel,
                      ClientNotifier& notifier, RegistryAccess& registry, RemoteRequestHost& host,
                      CredentialGate& logonChecks, SystemFlags flags = {});
    CServerNodeNotify(const CServerNodeNotify&) = delete;
    CServerNodeNotify& operator=(const CServerNodeNotify&) = delete;
    // Requests for client programs not yet handed over are dropped; the workers end within
    // the bounded waits of the one they are on.
    ~CServerNodeNotify();

    // One request text from the other PC; runs on the link's receive thread. Whatever waits
    // for a client program (or a password check) runs on a worker, so that the link's other
    // messages never queue behind a client that is slow to answer. The requests for one client
    // pipe reach it one after another in the order they came; each pipe has its own worker.
    void DoRemoteRequest(const std::string& request);

    // The bridge was removed and the program ends: tells the registered client programs.
    void NotifyPXIsExitDueToDeviceIsRemoved();

    // Waits for the worker threads started so far (and the requests queued for them).
    void JoinWorkers();
    // Worker threads started and not yet joined: the finished ones are joined when the next
    // one starts.
    std::size_t WorkerCount() const;

    // The notice a registered client program gets when the bridge was removed: the window
    // message the program would have posted, as a pipe notice.
    static constexpr const char* kDeviceRemovedNotice =
        "<ZEVMSG><NP_Cmd>NP_Cmd_Notice_Device_Is_Removed</NP_Cmd>"
        "<NP_Window_Message>32769</NP_Window_Message><NP_WParam>0</NP_WParam>"
        "<NP_LParam>32772</NP_LParam></ZEVMSG>";

private:
    void AnswerLogonUser(const std::string& request, const std::string& pipe);
    void AnswerCredentials(const std::string& request, const std::string& pipe);
    void AnswerPrivileges(const std::string& pipe);
    void InvokeApp(const std::string& request, const std::string& pipe);
    void ForwardToClient(const std::string& request, std::string pipe);
    // Hands the client pipe's next request over; runs on that pipe's worker.
    void HandOver(const std::string& request, const std::string& pipe, bool driveUpdate);
    // Queues work for a client pipe, starting its worker when none runs.
    void QueueForPipe(const std::string& pipe, std::function<void()> work);
    void DrainPipe(const std::string& pipe);
    void InvokeNetworkModeProgram(const std::string& request, const std::string& pipe);
    void MoveFileToTrash(const std::string& request);
    void CollectDriveInfo();
    void StartWorker(std::function<void()> work);

    Trace& m_trace;
    ServiceState& m_state;
    ServiceLink& m_link;
    UChannel& m_channel;
    ClientNotifier& m_notifier;
    RegistryAccess& m_registry;
    RemoteRequestHost& m_host;
    CredentialGate& m_logonChecks;
    SystemFlags m_flags;

    struct Worker {
        std::thread m_thread;
        std::shared_ptr<std::atomic<bool>> m_done;
    };
    mutable std::mutex m_workersLock;
    std::list<Worker> m_workers;

    // The work queued for each client pipe that has a worker draining it.
    std::mutex m_pipeQueuesLock;
    std::map<std::string, std::deque<std::function<void()>>> m_pipeQueues;
    std::atomic<bool> m_stopping{false};
};

// The forwarded form of a request for the listening client program.
std::string ForwardedRequestText(const std::string& request);

} // namespace pontix
