#include "pipe/copy_jobs.h"

#include "pipe/transfer_summary.h"
#include "platform/text_encoding.h"
#include "platform/tick_count.h"
#include "xml/tag_text.h"
#include "xml/xml_message.h"

#include <cstdlib>

namespace pontix {

namespace {

std::uint32_t ReadU32(const std::string& text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    return static_cast<std::uint32_t>(value);
}

std::uint64_t Join(std::uint32_t high, std::uint32_t low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The properties of a copy record: its TL text, which a client may send as escaped text or
// as nested elements.
struct ItemProperties {
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::uint64_t creation = 0;
    std::uint64_t lastAccess = 0;
    std::uint64_t lastWrite = 0;
};

ItemProperties ReadProperties(CXMLMsg& record) {
    CXMLMsg props;
    const std::string text = record.GetValue("TL");
    if (text.find('<') != std::string::npos)
        props.Load(text);
    else
        record.GetSubMsg("TL", props);
    auto value = [&props](const char* tag) { return ReadU32(props.GetValue(tag)); };
    ItemProperties item;
    item.attributes = value("TN");
    item.size = Join(value("TZ"), value("TZ1"));
    item.creation = Join(value("TP"), value("TQ"));
    item.lastAccess = Join(value("TS"), value("TT"));
    item.lastWrite = Join(value("TV"), value("TW"));
    return item;
}

// The wide path of a record: the hex form decoded, else the ANSI path converted.
std::u16string WidePath(const std::string& hex, const std::string& ansi) {
    if (!hex.empty())
        if (auto wide = platform::Utf16FromHex(hex))
            return *wide;
    return platform::Utf16FromAnsi(ansi);
}

std::string AnsiPath(const std::string& ansi, const std::u16string& wide) {
    return ansi.empty() ? platform::AnsiFromUtf16(wide) : ansi;
}

constexpr std::uint32_t kFolderAttribute = 0x10;

} // namespace

// Where a copy goes and which tags hold what.
struct CopyJobs::Direction {
    std::string_view windowTag;
    std::string_view sourceTag;
    std::string_view targetTag;
    const char* itemPath;
    const char* itemHex;
    const char* destinationPath;
    const char* destinationHex;
    bool upload;
};

namespace {

constexpr std::string_view kRemote = kRemoteHostTag;
constexpr std::string_view kLocal = kLocalHostTag;

} // namespace

CopyJobs::CopyJobs(Trace& trace, ServiceState& state, ServiceLink& link, ServiceRemoteHost& remote,
                   ServiceCopyDriver& copier, ClientNotifier& notifier, UChannel& channel,
                   std::mutex& hostCalls)
    : m_trace(trace), m_state(state), m_link(link), m_remote(remote), m_copier(copier),
      m_notifier(notifier), m_channel(channel), m_hostCalls(hostCalls) {}

CopyJobs::~CopyJobs() {
    WaitJobs();
}

bool CopyJobs::CopyLocalToRemote(const std::string& request, CCopyFileThread* thread) {
    static const Direction upload{kRemote, kLocal, kRemote, "T9", "TB", "TA", "TC", true};
    return RunCopy(request, upload, thread != nullptr, false, thread);
}

bool CopyJobs::CopyRemoteToLocal(const std::string& request, bool jobFlag,
                                 CCopyFileThread* thread) {
    static const Direction download{kLocal, kRemote, kLocal, "TA", "TC", "T9", "TB", false};
    return RunCopy(request, download, thread != nullptr, jobFlag, thread);
}

bool CopyJobs::CopyRemoteToRemote(const std::string& request) {
    static const Direction within{kRemote, kRemote, kRemote, "T9", "TB", "TA", "TC", false};
    return RunCopy(request, within, false, false, nullptr);
}

bool CopyJobs::RunCopy(const std::string& request, const Direction& direction, bool async,
                       bool jobFlag, CCopyFileThread* thread) {
    const bool download = direction.windowTag == kLocal;
    const bool within = !direction.upload && !download;
    // Uploads in both forms and synchronous downloads tell the other PC that files move.
    const bool operationNotices = direction.upload || (download && !async);
    m_link.ClearHostsStatusText();
    if (operationNotices) {
        m_channel.RemoteOperationNotice(true);
        m_state.m_copyBusy.store(true);
    }
    CXMLMsg message;
    message.Load(request);
    if (async) {
        thread->m_sessionId = message.GetValue("NP_CASID");
        m_state.m_noProgress.store(message.GetValue("TK4") == "Y");
        if (download) {
            jobFlag = message.GetValue("NP_ISCP") == "Y";
            m_state.m_bPipelineSend.store(false);
        }
    } else if (download) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "CopyRemoteToLocal() bIgnoreShowCopyProgress: %d enter...",
                 m_state.m_noProgress.load() ? 1 : 0);
    }

    const bool haveExplorer = m_copier.HasExplorer(std::string(direction.windowTag));
    std::uint64_t totalSize = 0;
    bool anyFolder = false;
    if (haveExplorer) {
        if (!async && (download || within))
            m_state.SetNoticePipe({});
        CopyOrder order;
        order.sourceHost = std::string(direction.sourceTag);
        order.targetHost = std::string(direction.targetTag);
        order.jobFlag = jobFlag;
        order.noProgress = m_state.m_noProgress.load();
        CXMLMsg records;
        message.GetSubMsg("T8", records);
        std::string noticePipe;
        std::string destination;
        std::string destinationHex;
        for (records.ResetLines(); !records.IsLinesEnd(); records.NextLine()) {
            const ItemProperties props = ReadProperties(records);
            CopyItem item;
            const std::string ansi = records.GetValue(direction.itemPath);
            item.widePath = WidePath(records.GetValue(direction.itemHex), ansi);
            item.path = AnsiPath(ansi, item.widePath);
            item.attributes = props.attributes;
            item.size = props.size;
            item.creationTime = props.creation;
            item.lastAccessTime = props.lastAccess;
            item.lastWriteTime = props.lastWrite;
            item.type = (props.attributes & kFolderAttribute) ? 'D' : 'F';
            item.hostTag = std::string(direction.sourceTag);
            totalSize += item.size;
            anyFolder = anyFolder || item.type == 'D';
            order.items.push_back(std::move(item));
            destination = records.GetValue(direction.destinationPath);
            destinationHex = records.GetValue(direction.destinationHex);
            noticePipe = records.GetValue("NP_Up_Notice_NamePipe_Name");
        }
        // A request that names its notice pipe outside the records is served the same.
        if (noticePipe.empty())
            noticePipe = message.GetValue("NP_Up_Notice_NamePipe_Name");
        m_state.SetNoticePipe(noticePipe);
        if (async)
            thread->m_strCustomerNamePipeName = noticePipe;
        m_state.AddCustomerListenNamePipeName(noticePipe);
        order.wideTargetPath = WidePath(destinationHex, destination);
        order.targetPath = AnsiPath(destination, order.wideTargetPath);

        if (direction.upload)
            PX_TRACE(m_trace, TraceChannel::General,
                     "Enter strStatus = pTreeView->CopyTree();\r\n");
        const std::uint32_t start = platform::TickCount();
        const CopyOutcome outcome = m_copier.CopyTree(order);
        const std::uint32_t end = platform::TickCount();
        if (direction.upload)
            PX_TRACE(m_trace, TraceChannel::General,
                     "Leave strStatus = pTreeView->CopyTree();\r\n");
        if (outcome.error.empty() && !outcome.refused && !m_cleanedUp.load())
            m_state.AddTransferSummary(FormatTransferSummary(outcome.foldersDone, outcome.filesDone,
                                                             outcome.bytesDone, end - start));
        if (!(download && jobFlag))
            m_copier.StopProgress();
    }

    if (operationNotices) {
        m_channel.RemoteOperationNotice(false);
        m_state.m_copyBusy.store(false);
    }
    if (haveExplorer && direction.upload && (totalSize > kDriveUpdateThreshold || anyFolder))
        m_channel.DriveUpdateNotice();
    return haveExplorer;
}

void CopyJobs::DeleteJob(CCopyFileThread& thread) {
    CXMLMsg message;
    message.Load(thread.m_strRequestXML);
    thread.m_sessionId = message.GetValue("NP_CASID");
    thread.m_strCustomerNamePipeName = message.GetValue("NP_Up_Notice_NamePipe_Name");
    m_state.SetNoticePipe(thread.m_strCustomerNamePipeName);
    m_state.AddCustomerListenNamePipeName(thread.m_strCustomerNamePipeName);
    const std::string ansi = message.GetValue("TG");
    const std::u16string wide = WidePath(message.GetValue("TF"), ansi);
    const std::string path = AnsiPath(ansi, wide);
    if (thread.JobKind() == CCopyFileThread::Kind::DeleteFile) {
        m_remote.DeleteOneFile(path, wide);
    } else {
        m_link.SetHostsAbort(false);
        m_link.ClearHostsStatusText();
        const bool progress = m_link.PeerMode() == 32;
        if (progress)
            m_remote.StartProgress();
        m_remote.DeleteChildTree(path, wide);
        if (progress)
            m_remote.StopProgress();
    }
}

bool CopyJobs::RunJob(CCopyFileThread& thread) {
    const std::string request = thread.m_strRequestXML;
    std::lock_guard hostCalls(m_hostCalls);
    switch (thread.JobKind()) {
    case CCopyFileThread::Kind::DeleteFolder:
    case CCopyFileThread::Kind::DeleteFile:
        DeleteJob(thread);
        return true;
    case CCopyFileThread::Kind::Upload:
        return CopyLocalToRemote(request, &thread);
    case CCopyFileThread::Kind::Download:
        return CopyRemoteToLocal(request, false, &thread);
    }
    return false;
}

void CopyJobs::StartJob(CCopyFileThread::Kind kind, const std::string& request) {
    Reap(false);
    auto thread = std::make_unique<CCopyFileThread>(*this, kind, request);
    CCopyFileThread& started = *thread;
    {
        std::lock_guard lock(m_threadsLock);
        m_threads.push_back(std::move(thread));
    }
    started.Start();
}

std::size_t CopyJobs::RunningJobs() {
    Reap(false);
    std::lock_guard lock(m_threadsLock);
    return m_threads.size();
}

void CopyJobs::WaitJobs() {
    Reap(true);
}

void CopyJobs::Reap(bool all) {
    std::list<std::unique_ptr<CCopyFileThread>> ended;
    {
        std::lock_guard lock(m_threadsLock);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (all || (*it)->Finished()) {
                ended.push_back(std::move(*it));
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& thread : ended)
        thread->Join();
}

CCopyFileThread::CCopyFileThread(CopyJobs& jobs, Kind kind, std::string requestXml)
    : m_strRequestXML(std::move(requestXml)), m_jobs(jobs), m_kind(kind) {}

CCopyFileThread::~CCopyFileThread() {
    Join();
}

void CCopyFileThread::Start() {
    m_thread = std::thread([this] {
        InitInstance();
        m_finished.store(true);
    });
}

void CCopyFileThread::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void CCopyFileThread::InitInstance() {
    // The caller is told once the job has let go of the hosts: it may take long to answer.
    if (m_jobs.RunJob(*this))
        NoticeCallerFinish();
}

void CCopyFileThread::NoticeCallerFinish() {
    const char* command = "NP_Cmd_Remote_to_Local_Finish";
    switch (m_kind) {
    case Kind::DeleteFolder:
        command = "NP_Cmd_Delete_Folder_Async_Finish";
        break;
    case Kind::DeleteFile:
        command = "NP_Cmd_Delete_File_Async_Finish";
        break;
    case Kind::Upload:
        command = "NP_Cmd_Local_To_Remote_Finish";
        break;
    case Kind::Download:
        break;
    }
    CXMLMsg notice;
    notice.SetValue("NP_Cmd", command);
    notice.SetValue("NP_CASID", m_sessionId, true);
    const std::string text = notice.GetXML();
    ServiceLink& link = m_jobs.Link();
    for (int attempt = 0; link.RemoteAppOn() && link.DeviceOn(); ++attempt) {
        PX_TRACE(m_jobs.GetTrace(), TraceChannel::General,
                 "NoticeCallerFinish(): Notice caller copy/delete async is finish, session id: "
                 "%s, m_strCustomerNamePipeName: %s, retry, nTimeout: %d",
                 m_sessionId.c_str(), m_strCustomerNamePipeName.c_str(), attempt);
        std::string reply;
        m_jobs.Notifier().Request(m_strCustomerNamePipeName, text, reply);
        if (reply.find("NP_Exe_Result_Success") != std::string::npos)
            break;
        if (attempt >= CopyJobs::kFinishNoticeRetries)
            break;
        platform::SleepMs(CopyJobs::kFinishNoticeGapMs);
    }
}

} // namespace pontix
