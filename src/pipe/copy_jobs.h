#pragma once

#include "app/trace.h"
#include "pipe/client_notifier.h"
#include "pipe/service_hosts.h"
#include "pipe/service_link.h"
#include "pipe/service_state.h"
#include "pipe/u_channel.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pontix {

class CopyJobs;

// One asynchronous job of a client program: a copy in either direction or a deletion on
// the other PC. It runs on its own thread and tells the caller's pipe when it is done.
class CCopyFileThread {
public:
    enum class Kind { DeleteFolder, DeleteFile, Upload, Download };

    CCopyFileThread(CopyJobs& jobs, Kind kind, std::string requestXml);
    CCopyFileThread(const CCopyFileThread&) = delete;
    CCopyFileThread& operator=(const CCopyFileThread&) = delete;
    ~CCopyFileThread();

    // Runs the job and its finish notice on a new thread.
    void Start();
    bool Finished() const { return m_finished.load(); }
    void Join();

    Kind JobKind() const { return m_kind; }
    // The job body: runs on the job's thread.
    void InitInstance();
    // Tells the caller's pipe that the job has ended, up to 21 times until it answers
    // success, while the link is up.
    void NoticeCallerFinish();

    // Set by the job from the request.
    std::string m_strRequestXML;
    std::string m_strCustomerNamePipeName;
    std::string m_sessionId;

private:
    CopyJobs& m_jobs;
    Kind m_kind;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
};

// The three copy jobs and the two deletion jobs that the command service runs for client
// programs: a copy turns the request's records into a paste for the explorer's copy
// driver; a deletion runs on the remote host.
class CopyJobs {
public:
    static constexpr std::uint64_t kDriveUpdateThreshold = 0x1400000;
    static constexpr int kFinishNoticeRetries = 20;
    static constexpr std::uint32_t kFinishNoticeGapMs = 20;

    // hostCalls: the instance's host-call lock, which each job holds while it runs.
    CopyJobs(Trace& trace, ServiceState& state, ServiceLink& link, ServiceRemoteHost& remote,
             ServiceCopyDriver& copier, ClientNotifier& notifier, UChannel& channel,
             std::mutex& hostCalls);
    CopyJobs(const CopyJobs&) = delete;
    CopyJobs& operator=(const CopyJobs&) = delete;
    // Waits for every job thread.
    ~CopyJobs();

    // The synchronous jobs, run on the caller's thread, which holds the host-call lock. True
    // when the destination explorer was there (the copy was handed to the copy driver).
    bool CopyLocalToRemote(const std::string& request, CCopyFileThread* thread = nullptr);
    bool CopyRemoteToLocal(const std::string& request, bool jobFlag,
                           CCopyFileThread* thread = nullptr);
    bool CopyRemoteToRemote(const std::string& request);
    // The body of a job thread: the job, holding the host-call lock. True when its caller is
    // to be told that it is done.
    bool RunJob(CCopyFileThread& thread);

    // Starts a job thread for the request; finished threads are reaped here.
    void StartJob(CCopyFileThread::Kind kind, const std::string& request);
    // Job threads not yet ended.
    std::size_t RunningJobs();
    void WaitJobs();

    Trace& GetTrace() { return m_trace; }
    ServiceLink& Link() { return m_link; }
    ClientNotifier& Notifier() { return m_notifier; }

    // Set once the link clean-up ran: summaries are no longer recorded.
    std::atomic<bool> m_cleanedUp{false};

private:
    struct Direction;
    bool RunCopy(const std::string& request, const Direction& direction, bool async, bool jobFlag,
                 CCopyFileThread* thread);
    void DeleteJob(CCopyFileThread& thread);
    void Reap(bool all);

    Trace& m_trace;
    ServiceState& m_state;
    ServiceLink& m_link;
    ServiceRemoteHost& m_remote;
    ServiceCopyDriver& m_copier;
    ClientNotifier& m_notifier;
    UChannel& m_channel;
    std::mutex& m_hostCalls;

    std::mutex m_threadsLock;
    std::list<std::unique_ptr<CCopyFileThread>> m_threads;
};

} // namespace pontix
