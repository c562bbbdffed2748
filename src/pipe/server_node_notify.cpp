#include "pipe/server_node_notify.h"

#include "pipe/server_node.h"
#include "pipe/service_registry.h"
#include "platform/text_encoding.h"
#include "platform/tick_count.h"
#include "xml/tag_text.h"
#include "xml/xml_message.h"

#include <cstdlib>
#include <functional>

namespace pontix {

namespace {

constexpr const char* kSuccess = "NP_Exe_Result_Success";
constexpr const char* kFail = "NP_Exe_Result_Fail";
constexpr const char* kReplyPipeTag = "NP_Up_Notice_NamePipe_Name";
constexpr const char* kSessionTag = "NP_Async_Question_Answer_Session_ID";
constexpr const char* kNetworkModeFolder = "{3C1E7B20-5A9D-4F61-B8E2-7D04C9A51F36}";
constexpr const char* kNetworkModeProgram = "Lumiran.exe";
constexpr const char* kDeviceRemovedKey = "SOFTWARE\\Zev\\Tavrin";
constexpr std::size_t kTraceLimit = 256;

bool Contains(const std::string& text, const char* name) {
    return text.find(name) != std::string::npos;
}

std::string JoinWithBackslash(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + "\\" + name;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void TraceLong(Trace& trace, const char* label, const char* leftLabel, const std::string& text) {
    if (text.size() > kTraceLimit)
        trace.Printf("%s%s", leftLabel, text.substr(0, kTraceLimit).c_str());
    else
        trace.Printf("%s%s", label, text.c_str());
}

} // namespace

std::string ForwardedRequestText(const std::string& request) {
    // The extra ">" after </NP_Cmd> is what client programs of the suite have always read.
    return "<ZEVMSG><NP_Cmd>NP_Cmd_Handle_Remote_Request</NP_Cmd>><NP_Remote_Request_Info_2>" +
           request + "</NP_Remote_Request_Info_2></ZEVMSG>";
}

CServerNodeNotify::CServerNodeNotify(Trace& trace, ServiceState& state, ServiceLink& link,
                                     UChannel& channel, ClientNotifier& notifier,
                                     RegistryAccess& registry, RemoteRequestHost& host,
                                     CredentialGate& logonChecks, SystemFlags flags)
    : m_trace(trace), m_state(state), m_link(link), m_channel(channel), m_notifier(notifier),
      m_registry(registry), m_host(host), m_logonChecks(logonChecks), m_flags(flags) {}

CServerNodeNotify::~CServerNodeNotify() {
    m_stopping.store(true);
    JoinWorkers();
}

void CServerNodeNotify::JoinWorkers() {
    std::list<Worker> workers;
    {
        std::lock_guard lock(m_workersLock);
        workers.swap(m_workers);
    }
    for (auto& worker : workers)
        if (worker.m_thread.joinable())
            worker.m_thread.join();
}

std::size_t CServerNodeNotify::WorkerCount() const {
    std::lock_guard lock(m_workersLock);
    return m_workers.size();
}

void CServerNodeNotify::StartWorker(std::function<void()> work) {
    std::list<Worker> finished;
    {
        std::lock_guard lock(m_workersLock);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            const auto next = std::next(it);
            if (it->m_done->load())
                finished.splice(finished.end(), m_workers, it);
            it = next;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_workers.push_back(Worker{std::thread([work = std::move(work), done] {
                                       work();
                                       done->store(true);
                                   }),
                                   done});
    }
    // A long-running program would otherwise keep every thread it ever started.
    for (auto& worker : finished)
        worker.m_thread.join();
}

void CServerNodeNotify::QueueForPipe(const std::string& pipe, std::function<void()> work) {
    bool start = false;
    {
        std::lock_guard lock(m_pipeQueuesLock);
        auto [queue, fresh] = m_pipeQueues.try_emplace(pipe);
        queue->second.push_back(std::move(work));
        start = fresh;
    }
    if (start)
        StartWorker([this, pipe] { DrainPipe(pipe); });
}

void CServerNodeNotify::DrainPipe(const std::string& pipe) {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_pipeQueuesLock);
            auto queue = m_pipeQueues.find(pipe);
            if (m_stopping.load() || queue->second.empty()) {
                m_pipeQueues.erase(queue);
                return;
            }
            work = std::move(queue->second.front());
            queue->second.pop_front();
        }
        work();
    }
}

void CServerNodeNotify::DoRemoteRequest(const std::string& request) {
    std::string pipe;
    if (!request.empty()) {
        pipe = GetTagText(request, kReplyPipeTag);
        m_state.AddCustomerListenNamePipeName(pipe);
    }
    // A name counts wherever it occurs, and the first one of this order decides.
    if (Contains(request, "NP_Cmd_Remote_Is_In_Opeartion")) {
        m_state.m_remoteOperation.store(true);
    } else if (Contains(request, "NP_Cmd_Remote_Finish_Opeartion")) {
        m_state.m_remoteOperation.store(false);
    } else if (Contains(request, "NP_Cmd_Query_Remote_Logon_User_Info")) {
        AnswerLogonUser(request, pipe);
    } else if (Contains(request, "NP_Cmd_Validate_User_Logon_Info")) {
        // A password check may take seconds (the system delays failures); it must not hold
        // up the link's receive thread.
        StartWorker([this, request, pipe] { AnswerCredentials(request, pipe); });
    } else if (Contains(request, "NP_Cmd_Finish_Move_File_To_Trash")) {
        m_state.m_trashWait.store(false);
    } else if (Contains(request, "NP_Cmd_Move_File_To_Trash")) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "DoRemoteRequest(): Move file to trash, strRequest: %s", request.c_str());
        StartWorker([this, request] { MoveFileToTrash(request); });
    } else if (Contains(request, "NP_Cmd_Get_Drive_Update_Info")) {
        PX_TRACE(m_trace, TraceChannel::General, "DoRemoteRequest(): Get update drive request");
        StartWorker([this] { CollectDriveInfo(); });
    } else if (Contains(request, "NP_Cmd_Invoke_App_On_Other_PC")) {
        InvokeApp(request, pipe);
    } else if (Contains(request, "NP_Cmd_Get_Privilege_Info")) {
        AnswerPrivileges(pipe);
    } else {
        ForwardToClient(request, pipe);
    }
}

void CServerNodeNotify::AnswerLogonUser(const std::string& request, const std::string& pipe) {
    const auto [domain, user] = m_host.LogonUser();
    CXMLMsg answer;
    answer.SetValue("NP_Cmd", "NP_Cmd_Return_Remote_Logon_User_Info");
    answer.SetValue("NP_Misc_Logon_User_Domain_Name", domain);
    answer.SetValue("NP_Misc_Logon_User_ID", user);
    answer.SetValue(kReplyPipeTag, pipe, true);
    answer.SetValue(kSessionTag, GetTagText(request, kSessionTag));
    m_channel.Issue(answer.GetXML(), true);
}

void CServerNodeNotify::AnswerCredentials(const std::string& request, const std::string& pipe) {
    CXMLMsg asked;
    asked.Load(request);
    const bool pass = m_logonChecks.Check([&] {
        return m_host.CheckCredentials(asked.GetValue("NP_Misc_Logon_User_Domain_Name"),
                                       asked.GetValue("NP_Misc_Logon_User_ID"),
                                       asked.GetValue("NP_Misc_Logon_User_Password"));
    });
    CXMLMsg answer;
    answer.SetValue(kReplyPipeTag, pipe);
    answer.SetValue("NP_Cmd", "NP_Cmd_Return_User_Logon_Result");
    answer.SetValue("T1",
                    pass ? "NP_Exe_Result_Pass_User_Logon" : "NP_Exe_Result_Reject_User_Logon");
    answer.SetValue(kSessionTag, asked.GetValue(kSessionTag));
    m_channel.Issue(answer.GetXML(), true);
}

void CServerNodeNotify::AnswerPrivileges(const std::string& pipe) {
    CXMLMsg answer;
    answer.SetValue("NP_Cmd", "NP_Cmd_Return_Privilege_Info");
    if (m_flags.m_newerSystem)
        answer.SetValue("NP_Remote_Is_Vista_Or_Later", "Y");
    if (m_host.UserIsAdministrator())
        answer.SetValue("NP_Remote_User_Is_Administrator", "Y");
    if (m_flags.m_osClass == 6)
        answer.SetValue("NP_Remote_Is_Windows_2K", "Y");
    answer.SetValue(kReplyPipeTag, pipe, true);
    m_channel.Issue(answer.GetXML(), true);
}

void CServerNodeNotify::InvokeApp(const std::string& request, const std::string& pipe) {
    CXMLMsg asked;
    asked.Load(request);
    const std::string path = asked.GetValue("NP_Invoke_App_Path");
    const std::string parameters = asked.GetValue("NP_Invoke_App_Params");
    m_trace.Printf("Get remote request to invoke application, app: %s, parameters: %s",
                   path.c_str(), parameters.c_str());
    bool started = false;
    // Starting a program for the other PC runs its choice of code here: only when the user
    // said so.
    if (!m_host.AcceptRemoteRun()) {
        m_trace.Printf("Remote request to invoke application refused (AcceptRemoteRun is not 1)");
    } else if (!path.empty()) {
        // Split into words as a command line would be, but no shell ever interprets them.
        started = m_link.StartProgram(path, SplitParameters(parameters), m_host.ProgramFolder());
    }
    CXMLMsg answer;
    answer.SetValue(kReplyPipeTag, pipe);
    answer.SetValue("NP_Cmd", "NP_Cmd_General_Return_Status");
    answer.SetValue("T1", started ? kSuccess : kFail);
    answer.SetValue(kSessionTag, asked.GetValue(kSessionTag));
    m_channel.Issue(answer.GetXML(), true);
}

void CServerNodeNotify::ForwardToClient(const std::string& request, std::string pipe) {
    const bool driveUpdate = Contains(request, "NP_Cmd_Post_Drive_Update_Info");
    if (m_state.m_copyBusy.load() && driveUpdate) {
        m_trace.Printf("Skip NP_VAL_CMD_POST_UPDATE_DRIVE_INFO\r\n");
        return;
    }
    if (pipe.empty())
        pipe = kSuiteNotifyPipe;
    QueueForPipe(pipe,
                 [this, request, pipe, driveUpdate] { HandOver(request, pipe, driveUpdate); });
}

void CServerNodeNotify::HandOver(const std::string& request, const std::string& pipe,
                                 bool driveUpdate) {
    const std::string forwarded = ForwardedRequestText(request);
    bool handled = false;
    std::string reply;
    if (driveUpdate) {
        m_notifier.Post(pipe, forwarded);
        handled = true;
    } else if (m_notifier.Request(pipe, forwarded, reply)) {
        CXMLMsg answer;
        answer.Load(reply);
        handled = answer.GetValue("T1") == kSuccess;
    }
    if (m_trace.IsOn(TraceChannel::General)) {
        m_trace.Printf("CServerNodeNotify::DoRemoteRequest(): Get Remote Request from U-Channel "
                       "and send to listen module...");
        m_trace.Printf("    ... Listen name pipe name: %s", pipe.c_str());
        TraceLong(m_trace, "    ... strRequest: ", "    ... strRequest (left 256): ", request);
        TraceLong(m_trace, "    ... strRetData: ", "    ... strRetData (left 256): ", reply);
    }
    if (!handled && GetTagText(request, "NP_Cmd") == "NP_Cmd_Invoke_Lumiran")
        InvokeNetworkModeProgram(request, pipe);
}

void CServerNodeNotify::InvokeNetworkModeProgram(const std::string& request,
                                                 const std::string& pipe) {
    std::string fileName = kNetworkModeProgram;
    const std::string named = GetTagText(request, "LUMIRAN_EXE_NAME");
    if (!named.empty()) {
        fileName = named;
        WriteUserText(m_registry, kRegistryStateKey, "RemoteShare", named);
    }
    const std::string deployment =
        m_registry
            .ReadText(RegistryHive::CurrentUser, kRegistryStateKey, "HostDeploymentFunctionPath")
            .value_or("");
    const std::string folder = JoinWithBackslash(deployment, kNetworkModeFolder);
    const std::string program = JoinWithBackslash(folder, fileName);
    const std::string parameters = "-GS:RTEnv\"" + request + "\"";

    if (m_state.m_networkModeProgramStarted.load() && !m_link.ProgramRunning(FileNameOf(program)))
        m_state.m_networkModeProgramStarted.store(false);
    bool refused = false;
    if (!m_flags.m_newerSystem && !m_host.UserIsAdministrator()) {
        PX_TRACE(m_trace, TraceChannel::General, "No Permission to invoke the Remote Share...");
        refused = true;
    }
    bool started = false;
    if (!refused && !m_state.m_networkModeProgramStarted.load()) {
        m_trace.Printf("Pontix::ShellExecApp(): strApp: %s, strParameters: %s, "
                       "strAppWorkingPath: %s",
                       program.c_str(), parameters.c_str(), folder.c_str());
        started = m_link.StartProgram(program, {parameters}, folder);
        if (started)
            m_state.m_networkModeProgramStarted.store(true);
    }

    CXMLMsg answer;
    answer.SetValue(kReplyPipeTag, pipe);
    answer.SetValue("NP_Cmd", "NP_Cmd_General_Return_Status");
    if (refused)
        answer.SetValue("NoPermission", "Y");
    if (started) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "Blocking out the client request command after success invoking the Remote "
                 "Share...");
        m_state.m_clientRequestBlocked.store(true);
        platform::SleepMs(200);
        m_link.ClearTxRxQueue();
        platform::SleepMs(200);
    }
    answer.SetValue("T1", started ? kSuccess : kFail);
    m_channel.Issue(answer.GetXML(), true);
}

void CServerNodeNotify::MoveFileToTrash(const std::string& request) {
    PX_TRACE(m_trace, TraceChannel::General, "MoveFileToTrash(): Enter...");
    CXMLMsg asked;
    std::vector<std::u16string> paths;
    CXMLMsg records;
    if (!request.empty() && asked.Load(request) && asked.GetSubMsg("T8", records)) {
        for (int count = records.ResetLines(); count > 0 && !records.IsLinesEnd();
             records.NextLine()) {
            if (const auto path = platform::Utf16FromHex(records.GetValue("TF")))
                if (!path->empty())
                    paths.push_back(*path);
        }
    }
    if (!paths.empty())
        m_host.MoveToTrash(paths);
    PX_TRACE(m_trace, TraceChannel::General, "MoveFileToTrash(): Finish.");
    // Sent whatever the outcome, so that the asking PC stops waiting.
    m_channel.Issue("<ZEVMSG><NP_Cmd>NP_Cmd_Finish_Move_File_To_Trash</NP_Cmd></ZEVMSG>", true);
}

void CServerNodeNotify::CollectDriveInfo() {
    PX_TRACE(m_trace, TraceChannel::General, "CollectDriveInfo(): Enter...");
    const std::string misc = m_host.ComposeSystemInfoText();
    PX_TRACE(m_trace, TraceChannel::General, "CollectDriveInfo(): strMiscXML: %s", misc.c_str());
    CXMLMsg notice;
    notice.SetValue("NP_Cmd", "NP_Cmd_Post_Drive_Update_Info");
    notice.SetValue("NP_Remote_Request_Info", misc);
    m_channel.Issue(notice.GetXML(), true);
}

void CServerNodeNotify::NotifyPXIsExitDueToDeviceIsRemoved() {
    std::uint64_t handle = m_state.m_hRegisteredNotifyHWND.load();
    PX_TRACE(m_trace, TraceChannel::General,
             "NotifyPXIsExitDueToDeviceIsRemoved(): CServerNodeNotify::m_hRegisteredNotifyHWND: "
             "%llX",
             static_cast<unsigned long long>(handle));
    if (handle == 0) {
        const std::string stored =
            m_registry.ReadText(RegistryHive::CurrentUser, kDeviceRemovedKey, "AppInstantHandle")
                .value_or("");
        handle = std::strtoull(stored.c_str(), nullptr, 10);
        m_state.m_hRegisteredNotifyHWND.store(handle);
    }
    // There is no window to post to here: the registered client programs hear it on their
    // pipes instead.
    for (const auto& pipe : m_state.RegisteredPipes())
        m_notifier.Post(pipe, kDeviceRemovedNotice);
}

} // namespace pontix
