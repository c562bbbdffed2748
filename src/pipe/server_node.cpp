#include "pipe/server_node.h"

#include "pipe/pipe_marker.h"
#include "pipe/service_registry.h"
#include "platform/text_encoding.h"
#include "platform/tick_count.h"
#include "xml/line_record_text.h"
#include "xml/tag_text.h"
#include "xml/xml_message.h"

#include <cstdlib>
#include <utility>

namespace pontix {

namespace {

constexpr const char* kSuccess = "NP_Exe_Result_Success";
constexpr const char* kFail = "NP_Exe_Result_Fail";
constexpr const char* kOtherPcOffLine = "the other PC is not on line";
constexpr const char* kLongRequest = "NP_Cmd_Issue_Request_To_Remote_Long";
constexpr const char* kBlockedReply = "<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>";
constexpr std::uint32_t kBlockSettleMs = 200;
constexpr std::uint32_t kRegistryReplyPauseMs = 10;
constexpr std::size_t kRequestTraceLimit = 256;
constexpr std::uint32_t kFolderAttribute = 0x10;
constexpr std::uint32_t kReparsePointAttribute = 0x400;

// The special folders of the other PC and the reply tags that carry them.
struct SpecialFolderTag {
    std::uint32_t id;
    const char* tag;
};
constexpr SpecialFolderTag kSpecialFolders[] = {
    {0x0FF00000, "TK1"}, {0x0FF00001, "TK2"}, {0x0FF00002, "TK3"}, {0x0FF00003, "TK5"},
    {0x0FF00004, "TK6"}, {0x0FF00005, "TK7"}, {0x0FF00006, "TK8"},
};
constexpr std::uint32_t kDesktopId = 0x0FF00000;
constexpr std::uint32_t kDocumentsId = 0x0FF00001;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

void SetResult(CXMLMsg& reply, bool success) {
    reply.SetValue("T1", success ? kSuccess : kFail);
}

// Success when the host result is empty, else Fail and the reason.
void SetHostResult(CXMLMsg& reply, const std::string& error) {
    SetResult(reply, error.empty());
    if (!error.empty())
        reply.SetValue("T2", error);
}

std::u16string WidePath(const std::string& hex, const std::string& ansi) {
    if (!hex.empty())
        if (auto wide = platform::Utf16FromHex(hex))
            return *wide;
    return platform::Utf16FromAnsi(ansi);
}

std::string AnsiPath(const std::string& ansi, const std::u16string& wide) {
    return ansi.empty() ? platform::AnsiFromUtf16(wide) : ansi;
}

void AddFileRecord(LineRecordText& lines, const ServiceFileItem& item, const std::string& name,
                   const std::u16string& wideName) {
    lines.NewLine();
    lines.Add("TA", name);
    lines.Add("TF", platform::HexFromUtf16(wideName));
    lines.Add("TN", std::to_string(item.attributes));
    lines.Add("TY", std::to_string(item.size));
    lines.Add("TZ2", item.sizeText);
    lines.Add("TO", std::to_string(item.creationTime));
    lines.Add("TR", std::to_string(item.lastAccessTime));
    lines.Add("TU", std::to_string(item.lastWriteTime));
    lines.Add("TX", item.lastWriteText);
    lines.Add("TH", item.folder ? "1" : "0");
    lines.Add("TI", std::to_string(item.reserved));
}

bool IsFolder(const ServiceFileItem& item) {
    return item.folder || (item.attributes & kFolderAttribute) != 0;
}

} // namespace

std::vector<std::string> SplitParameters(const std::string& parameters) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

CServerNode::CServerNode(Trace& trace, ServiceState& state, ServiceLink& link,
                         RegistryAccess& registry, ServiceRemoteHost& remote, CopyJobs& jobs,
                         UChannel& channel, std::mutex& hostCalls, ServiceModuleHost* modules)
    : m_trace(trace), m_state(state), m_link(link), m_registry(registry), m_remote(remote),
      m_jobs(jobs), m_channel(channel), m_hostCalls(hostCalls), m_modules(modules) {}

void CServerNode::ServiceProvider(std::string_view message, PipeReplyBuffer& reply) {
    if (!StartsWithMarker(message, kServiceMarker)) {
        PX_TRACE(m_trace, TraceChannel::Pipe, "ServiceProvider() Leave\r\n");
        return;
    }
    const std::string text(message.substr(kPipeMarkerSize));
    const std::string command = GetTagText(text, "NP_Cmd");
    const bool throughRegistry = GetTagText(text, "NP_Tag_Send_Through_Registry") == "Y";

    CXMLMsg request;
    if (!EqualNoCase(command, kLongRequest))
        request.Load(text);
    else
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "This is NP_VAL_CMD_ISSUE_REQUEST_TO_REMOTE_LONG without loadXML");
    PX_TRACE(m_trace, TraceChannel::Pipe, "ServiceProvider() strCmd: %s enter...\r\n",
             command.c_str());

    if (m_state.m_clientRequestBlocked.load()) {
        const bool passes = command == "NP_Cmd_Exit_Pontix" ||
                            (command == "NP_Cmd_Issue_Request_To_Remote" &&
                             (text.find("NP_Cmd_Invoke_Lumiran") != std::string::npos ||
                              text.find("NP_Cmd_Sync_Notice") != std::string::npos));
        if (!passes) {
            reply.SetText(kBlockedReply);
            return;
        }
    }

    CXMLMsg answer;
    Outcome outcome;
    Dispatch(command, text, request, answer, outcome, reply.Size());
    std::string replyText;
    if (!outcome.none) {
        replyText =
            outcome.lastChild.empty() ? answer.GetXML() : answer.GetXMLWith(outcome.lastChild);
        reply.SetText(replyText);
    }
    if (throughRegistry) {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "ServiceProvider() The caller ask to send result through registry: command: "
                 "%s\r\n",
                 command.c_str());
        // A command name that is not a usable value name gets no registry reply.
        if (!command.empty())
            WriteUserText(m_registry, kRegistryReplyKey, command, replyText);
        platform::SleepMs(kRegistryReplyPauseMs);
    }
    PX_TRACE(m_trace, TraceChannel::Pipe, "ServiceProvider() Leave\r\n");
}

void CServerNode::Dispatch(const std::string& command, const std::string& text, CXMLMsg& request,
                           CXMLMsg& reply, Outcome& outcome, uint32_t bufferSize) {
    // ---- session, window and control commands
    if (command == "NP_Cmd_Show" || command == "NP_Cmd_Hide") {
        // The window is the main thread's; the headless program has none and ignores it.
        m_link.PostShowWindow(command == "NP_Cmd_Show");
        SetResult(reply, true);
    } else if (command == "NP_Cmd_Register_Customer_Name_Pipe") {
        RegisterCustomerPipe(request, reply);
    } else if (command == "NP_Cmd_Exit_Pontix") {
        PX_TRACE(m_trace, TraceChannel::Pipe, "NP_VAL_CMD_EXIT_PONTIX(): pMainFrame: %X", 0u);
        m_link.PostClose();
        outcome.none = true;
    } else if (command == "NP_Cmd_Block_Client_Request") {
        BlockClientRequest(request);
        SetResult(reply, true);
    } else if (command == "NP_Cmd_Block_Pontix_Traffic") {
        PX_TRACE(m_trace, TraceChannel::Pipe, "Got NP_VAL_CMD_BLOCK_PONTIX_TRAFFIC");
        m_link.SetTrafficBlock(true);
        SetResult(reply, true);
    } else if (command == "NP_Cmd_Resume_Pontix_Traffic") {
        PX_TRACE(m_trace, TraceChannel::Pipe, "Got NP_VAL_CMD_RESUME_PONTIX_TRAFFIC");
        m_link.SetTrafficBlock(false);
        SetResult(reply, true);
    } else if (command == "NP_Cmd_User_Cancel_Operation") {
        // With nothing to cancel the flag would stay set and fail the next copy at once.
        if (m_jobs.RunningJobs() > 0 || m_state.m_copyBusy.load()) {
            m_link.SetHostsAbort(true);
            SetResult(reply, true);
        } else {
            SetHostResult(reply, "no copy is running");
        }
    } else if (command == "NP_Cmd_Post_Send_Confirm_Answer") {
        PX_TRACE(m_trace, TraceChannel::Pipe, "Got post confirm answer, strConfirmAnswer: %s",
                 request.GetValue("NP_Val_Post_Send_Confirm_Answer_Value").c_str());
        SetResult(reply, true);
    }
    // ---- state queries
    else if (command == "NP_Cmd_Check_Remote_Online") {
        SetResult(reply, true);
        if (m_link.RemoteAppOn()) {
            reply.SetValue("NP_Cmd_Remote_Is_Online", "Y");
            reply.SetValue("NP_Remote_OS_Type", RemoteOsType());
        }
    } else if (command == "NP_Cmd_Check_For_Heartbeat") {
        reply.SetValue("NP_Server_Is_Live", "Y");
    } else if (command == "NP_Cmd_Check_Net_Mode") {
        if (m_link.RemoteNetworkMode())
            reply.SetValue("NP_Remote_Is_Network_Mode", "Y");
    } else if (command == "NP_Cmd_Check_Connection_Status" ||
               command == "Cmd_Check_Pure_Conn_Status") {
        reply.SetValue("NP_Connection_Device_On", m_link.DeviceOn() ? "Y" : "N");
        const bool on = m_link.RemoteAppOn();
        reply.SetValue("NP_Connection_Application_On", on ? "Y" : "N");
        if (on)
            reply.SetValue("NP_Remote_OS_Type", RemoteOsType());
    } else if (command == "Cmd_Get_Tx_Rx_Count") {
        reply.SetValue("Tag_Tx_Rx_Count", std::to_string(m_link.FramesRead()), true);
    } else if (command == "NP_Cmd_Check_Remote_Doing_File_Opeartion") {
        if (m_state.m_remoteOperation.load())
            reply.SetValue("NP_Remote_Is_Doing_File_Operation", "Y");
    } else if (command == "NP_Cmd_Get_Transfer_Speed_Info") {
        TransferSpeedInfo(reply);
    } else if (command == "NP_Cmd_Get_Remote_OS_Type") {
        reply.SetValue("NP_Remote_OS_Type", RemoteOsType());
    } else if (command == "NP_Cmd_Get_Latest_Misc_Info") {
        SetResult(reply, true);
    } else if (command == "NP_Cmd_Get_Remote_Special_Path") {
        RemoteSpecialPath(reply, bufferSize);
    }
    // ---- listings and file operations on the other PC
    else if (command == "NP_Cmd_Get_Driver_List") {
        DriverList(reply);
    } else if (command == "NP_Cmd_Get_File_List" || command == "NP_Cmd_Get_Folder_List" ||
               command == "NP_Cmd_Get_File_Tree_List") {
        FileList(command, request, reply, outcome);
    } else if (command == "NP_Cmd_Delete_Folder") {
        const std::string ansi = request.GetValue("TG");
        const std::u16string wide = WidePath(request.GetValue("TF"), ansi);
        std::string error;
        {
            // The abort flag is cleared for this deletion only once no other operation runs.
            std::lock_guard hostCalls(m_hostCalls);
            m_link.SetHostsAbort(false);
            m_link.ClearHostsStatusText();
            const bool progress = m_link.PeerMode() == 32;
            if (progress)
                m_remote.StartProgress();
            error = m_remote.DeleteChildTree(AnsiPath(ansi, wide), wide);
            if (progress)
                m_remote.StopProgress();
        }
        m_channel.DriveUpdateNotice();
        SetHostResult(reply, error);
    } else if (command == "NP_Cmd_Delete_File") {
        const std::string ansi = request.GetValue("TG");
        const std::u16string wide = WidePath(request.GetValue("TF"), ansi);
        std::lock_guard hostCalls(m_hostCalls);
        SetHostResult(reply, m_remote.DeleteOneFile(AnsiPath(ansi, wide), wide));
    } else if (command == "NP_Cmd_Rename") {
        std::lock_guard hostCalls(m_hostCalls);
        SetHostResult(reply, m_remote.RenameW(WidePath(request.GetValue("TJ"), {}),
                                              WidePath(request.GetValue("TK"), {})));
    } else if (command == "NP_Cmd_Create_Folder") {
        const std::string ansi = request.GetValue("TG");
        const std::u16string wide = WidePath(request.GetValue("TF"), ansi);
        std::lock_guard hostCalls(m_hostCalls);
        SetHostResult(reply, m_remote.MakeDirectory(AnsiPath(ansi, wide), wide));
    } else if (command == "NP_Cmd_Move_File_To_Trash") {
        MoveToTrash(text);
        SetResult(reply, true);
    } else if (command == "NP_Cmd_Get_Drive_Update_Info") {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "Got NP_VAL_CMD_GET_UPDATE_DRIVE_INFO to do explicitly retrieve drive info...");
        m_channel.DriveUpdateNotice();
        SetResult(reply, true);
    }
    // ---- copies and jobs
    else if (command == "NP_Cmd_Local_To_Remote" || command == "NP_Cmd_Local_To_Remote_Async" ||
             command == "NP_Cmd_Remote_to_Local" || command == "NP_Cmd_Remote_to_Local_Async" ||
             command == "NP_Cmd_Remote_to_Local_Pipe" || command == "NP_Cmd_Remote_to_Remote") {
        Copy(command, text, request, reply);
    } else if (command == "NP_Cmd_Delete_Folder_Async") {
        PX_TRACE(m_trace, TraceChannel::Pipe, "NP_VAL_CMD_DELETE_FOLDER_ASYNC: m_strRequestXML: %s",
                 text.c_str());
        m_jobs.StartJob(CCopyFileThread::Kind::DeleteFolder, text);
        SetResult(reply, true);
    } else if (command == "NP_Cmd_Delete_File_Async") {
        PX_TRACE(m_trace, TraceChannel::Pipe, "NP_VAL_CMD_DELETE_FILE_ASYNC: m_strRequestXML: %s",
                 text.c_str());
        m_jobs.StartJob(CCopyFileThread::Kind::DeleteFile, text);
        SetResult(reply, true);
    }
    // ---- requests for the other PC, programs and modules
    else if (command == "NP_Cmd_Issue_Request_To_Remote") {
        IssueRequestToRemote(text, false);
        SetResult(reply, true);
    } else if (command == kLongRequest) {
        IssueRequestToRemote(text, true);
        SetResult(reply, true);
    } else if (command == "NP_Cmd_Query_Remote_Logon_User_Info") {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "CServerNode::ServiceProvider(): Get query remote logon user info...");
        m_channel.Issue(text, true);
        outcome.none = true;
    } else if (command == "NP_Cmd_Validate_User_Logon_Info") {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "CServerNode::ServiceProvider(): Get validate user logon info...");
        m_channel.Issue(text, true);
        outcome.none = true;
    } else if (command == "NP_Cmd_Invoke_App_On_This_PC") {
        if (InvokeApp(request))
            SetResult(reply, true);
        else
            outcome.none = true;
    } else if (command == "NP_Cmd_Invoke_Dll_Module") {
        const std::string name = request.GetValue("NP_Function_Dll_Name");
        const std::string method = request.GetValue("NP_Function_Dll_Start_Method");
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "Invoke Function DLL module, strFunctionDllName: %s, strFunctStartMethod: %s",
                 name.c_str(), method.c_str());
        // Without a module host no module command can be running.
        SetResult(reply, m_modules == nullptr || m_modules->InvokeModule(name, method));
    } else if (command == "NP_Cmd_Rescan_Dll_Module") {
        if (m_modules != nullptr)
            m_modules->RescanModules();
        SetResult(reply, true);
    } else {
        outcome.none = true; // unknown: the reply stays all zeros
    }
}

void CServerNode::RegisterCustomerPipe(CXMLMsg& request, CXMLMsg& reply) {
    const std::string handle = request.GetValue("NP_Customer_Window_Handle_Value");
    m_state.m_hRegisteredNotifyHWND.store(std::strtoull(handle.c_str(), nullptr, 10));
    m_state.AddCustomerListenNamePipeName(request.GetValue("NP_Customer_Name_Pipe_Value"));
    SetResult(reply, true);
    reply.SetValue("TRANSFER_SPEED_REMOTE", m_link.RemoteHighSpeed() ? "1" : "0");
    reply.SetValue("TRANSFER_SPEED_LOCAL", m_link.LocalHighSpeed() ? "1" : "0");
}

void CServerNode::BlockClientRequest(CXMLMsg& request) {
    const bool ended = EqualNoCase(request.GetValue("NP_Process_Is_Ended"), "Y");
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "Get blocking out the client request command, turn on: %d", ended ? 0 : 1);
    if (ended) {
        m_state.m_clientRequestBlocked.store(false);
        return;
    }
    m_state.m_clientRequestBlocked.store(true);
    platform::SleepMs(kBlockSettleMs);
    m_link.ClearTxRxQueue();
}

void CServerNode::RemoteSpecialPath(CXMLMsg& reply, uint32_t bufferSize) {
    auto folders = m_link.RemoteSpecialFolders();
    for (int round = 0; round < kSpecialFolderRounds && folders.size() < std::size(kSpecialFolders);
         ++round) {
        platform::SleepMs(kSpecialFolderSliceMs);
        folders = m_link.RemoteSpecialFolders();
    }
    for (const auto& entry : kSpecialFolders) {
        const auto found = folders.find(entry.id);
        if (found != folders.end() && !found->second.empty())
            reply.SetValue(entry.tag, platform::HexFromUtf16(found->second));
    }
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "ServiceProvider:: strCmd == NP_VAL_CMD_GET_REMOTE_SPECIAL_PATH(): strData: %s, "
             "dwOutputLenght: %d\r\n",
             reply.GetXML().c_str(), static_cast<int>(bufferSize));
}

void CServerNode::TransferSpeedInfo(CXMLMsg& reply) {
    CXMLMsg lines;
    for (const auto& summary : m_state.TransferSummaries()) {
        lines.NewLine();
        lines.SetValue("NP_Transfer_Speed_Info", summary, true);
    }
    lines.EndLines();
    reply.SetSubMsg("NP_Transfer_Speed_Info_MRS", std::move(lines));
}

void CServerNode::DriverList(CXMLMsg& reply) {
    // Off line, the other PC has no drives to list, which is a failure, not an empty list.
    if (!m_link.RemoteAppOn()) {
        SetHostResult(reply, kOtherPcOffLine);
        return;
    }
    std::vector<ServiceDriveItem> drives;
    {
        std::lock_guard hostCalls(m_hostCalls);
        drives = m_remote.GetDriveList();
    }
    // A PC on line offers at least one drive. None is a logout caught between the drives
    // going and the off-line status arriving: the same failure, not an empty list.
    if (drives.empty()) {
        SetHostResult(reply, kOtherPcOffLine);
        return;
    }
    const bool otherPlatform = OtherPlatformPeer();
    std::vector<std::string> paths;
    const auto special = m_link.RemoteSpecialFolders();
    for (const std::uint32_t id : {kDesktopId, kDocumentsId}) {
        const auto found = special.find(id);
        if (found != special.end() && !found->second.empty())
            paths.push_back(platform::HexFromUtf16(found->second));
    }
    CXMLMsg lines;
    for (const auto& drive : drives) {
        int code = 3;
        switch (drive.type) {
        case 2:
            code = (drive.name == "A:" || drive.name == "B:") ? 2 : 6;
            break;
        case 3:
        case 4:
        case 5:
            code = drive.type;
            break;
        default:
            code = 3;
            break;
        }
        lines.NewLine();
        lines.SetValue("TD", std::to_string(code), true);
        lines.SetValue("TA", drive.name, true);
        if (otherPlatform) {
            const std::string hex = platform::HexFromUtf16(drive.wideName);
            lines.SetValue("TF", hex, true);
            paths.push_back(hex);
        }
    }
    lines.EndLines();
    m_state.SetDriveListPaths(std::move(paths));
    SetResult(reply, true);
    reply.SetSubMsg("T8", std::move(lines));
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "ServiceProvider:(NP_VAL_CMD_GET_DRIVER_LIST): strData %s\r\n",
             reply.GetXML().c_str());
}

void CServerNode::FileList(const std::string& command, CXMLMsg& request, CXMLMsg& reply,
                           Outcome& outcome) {
    const std::string ansiArgument = request.GetValue("TG");
    const std::u16string wide = WidePath(request.GetValue("TF"), ansiArgument);
    const std::string ansi = AnsiPath(ansiArgument, wide);
    const bool foldersOnly = command == "NP_Cmd_Get_Folder_List";
    const bool tree = command == "NP_Cmd_Get_File_Tree_List";
    const bool otherPlatform = OtherPlatformPeer();
    const char separator = otherPlatform ? '/' : '\\';

    LineRecordText lines;
    bool listed = false;
    // A walk is one operation: the lock is held from its first listing to the free space of
    // its last.
    std::unique_lock hostCalls(m_hostCalls);
    if (!tree) {
        if (auto items = m_remote.GetFileList(ansi, wide)) {
            listed = true;
            for (const auto& item : *items)
                if (!foldersOnly || IsFolder(item))
                    AddFileRecord(lines, item, item.name, item.wideName);
        }
    } else {
        // Depth first, in the order the listings meet the items; one flat list of files.
        struct Pending {
            std::string path;
            std::u16string widePath;
        };
        auto join = [separator](const std::string& folder, const std::string& name) {
            return !folder.empty() && folder.back() == separator ? folder + name
                                                                 : folder + separator + name;
        };
        auto joinWide = [separator](const std::u16string& folder, const std::u16string& name) {
            const char16_t wideSeparator = static_cast<char16_t>(separator);
            return !folder.empty() && folder.back() == wideSeparator
                       ? folder + name
                       : folder + wideSeparator + name;
        };
        std::vector<std::vector<Pending>> stack;
        stack.push_back({Pending{ansi, wide}});
        bool first = true;
        while (!stack.empty()) {
            if (stack.back().empty()) {
                stack.pop_back();
                continue;
            }
            const Pending folder = stack.back().front();
            stack.back().erase(stack.back().begin());
            auto items = m_remote.GetFileList(folder.path, folder.widePath);
            if (first) {
                first = false;
                if (!items)
                    break;
                listed = true;
            }
            if (!items)
                continue; // a subfolder that cannot be listed adds nothing
            std::vector<Pending> subfolders;
            for (const auto& item : *items) {
                const std::string path = join(folder.path, item.name);
                const std::u16string widePath = joinWide(folder.widePath, item.wideName);
                // A link to a folder is not followed: one to itself would never end.
                if (IsFolder(item) && (item.attributes & kReparsePointAttribute) != 0)
                    PX_TRACE(m_trace, TraceChannel::Pipe,
                             "PX::tree: link %s skipped: a link to a folder is not followed",
                             path.c_str());
                else if (IsFolder(item))
                    subfolders.push_back({path, widePath});
                else
                    AddFileRecord(lines, item, path, widePath);
            }
            stack.push_back(std::move(subfolders));
        }
    }
    const auto free = m_link.LastListingFreeSpace();
    hostCalls.unlock();

    if (!listed || !m_link.RemoteAppOn()) {
        // A listing the lost link cut short is no empty folder.
        SetResult(reply, false);
        if (!m_link.RemoteAppOn())
            reply.SetValue("T2", kOtherPcOffLine);
    } else {
        SetResult(reply, true);
        if (free && *free != ~std::uint64_t{0})
            reply.SetValue("NP_LBFFS", std::to_string(*free), true);
        outcome.lastChild = lines.TakeElement("T8");
    }

    bool touchesDriveList = false;
    if (otherPlatform) {
        touchesDriveList = m_state.CheckIfUserTouchDriveListItem(platform::HexFromUtf16(wide));
        PX_TRACE(m_trace, TraceChannel::Pipe, "CheckIfUserTouchDriveListItem() result: %d",
                 touchesDriveList ? 1 : 0);
    } else {
        touchesDriveList = (ansi.size() == 2 && ansi[1] == ':') ||
                           (tree && ansi.size() == 3 && ansi[1] == ':' && ansi[2] == '\\');
    }
    if (touchesDriveList)
        m_channel.DriveUpdateNotice();
}

void CServerNode::MoveToTrash(const std::string& text) {
    m_channel.Issue(text, true);
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "CServerNode::ServiceProvider(): Get move remote file to trash and waiting for "
             "cease...");
    if (m_link.RemoteAppOn()) {
        m_state.m_trashWait.store(true);
        while (m_link.DeviceOn() && m_state.m_trashWait.load() && m_link.RemoteAppOn() &&
               !m_stopping.load())
            platform::SleepMs(kWaitSliceMs);
    }
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "CServerNode::ServiceProvider(): Finish move remote file to trash.");
}

bool CServerNode::RemoteBusyWait(const char* traceText) {
    if (!m_state.m_remoteOperationReports.load() || !m_state.m_remoteOperation.load())
        return true;
    int quiet = 0;
    for (;;) {
        platform::SleepMs(kWaitSliceMs);
        if (!m_link.RemoteAppOn() || m_stopping.load())
            break;
        const bool deviceOn = m_link.DeviceOn();
        if (deviceOn && !m_state.m_remoteOperation.load()) {
            if (++quiet >= kQuietChecks)
                break;
        } else if (deviceOn) {
            PX_TRACE(m_trace, TraceChannel::Pipe, "%s", traceText);
            quiet = 0;
        }
        if (!deviceOn)
            break;
    }
    if (!m_link.RemoteAppOn() || !m_link.DeviceOn()) {
        m_state.m_remoteOperation.store(false);
        return false;
    }
    return !m_stopping.load();
}

void CServerNode::Copy(const std::string& command, const std::string& text, CXMLMsg& request,
                       CXMLMsg& reply) {
    // The settings of a copy are made when it gets its turn: a copy that runs meanwhile keeps
    // its own. An asynchronous job makes them on its thread.
    auto noProgressFromRequest = [&] {
        m_state.m_noProgress.store(request.GetValue("TK4") == "Y");
    };
    if (command == "NP_Cmd_Local_To_Remote") {
        if (RemoteBusyWait(
                "NP_VAL_CMD_COPY_LOCAL_TO_REMOTE: Remote still under file operation...")) {
            std::lock_guard hostCalls(m_hostCalls);
            m_jobs.CopyLocalToRemote(text);
            SetResult(reply, true);
        }
        AddDeviceFlag(reply);
    } else if (command == "NP_Cmd_Local_To_Remote_Async") {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "NP_VAL_CMD_COPY_LOCAL_TO_REMOTE_ASYNC: m_strRequestXML: %s", text.c_str());
        m_jobs.StartJob(CCopyFileThread::Kind::Upload, text);
        SetResult(reply, true);
        AddDeviceFlag(reply);
    } else if (command == "NP_Cmd_Remote_to_Local") {
        if (RemoteBusyWait(
                "NP_VAL_CMD_COPY_REMOTE_TO_LOCAL: Remote still under file operation...")) {
            std::lock_guard hostCalls(m_hostCalls);
            m_state.m_bPipelineSend.store(false);
            noProgressFromRequest();
            m_jobs.CopyRemoteToLocal(text, request.GetValue("NP_ISCP") == "Y");
            SetResult(reply, true);
        }
        AddDeviceFlag(reply);
    } else if (command == "NP_Cmd_Remote_to_Local_Async") {
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "NP_VAL_CMD_COPY_REMOTE_TO_LOCAL_ASYNC: m_strRequestXML: %s", text.c_str());
        m_jobs.StartJob(CCopyFileThread::Kind::Download, text);
        SetResult(reply, true);
        AddDeviceFlag(reply);
    } else if (command == "NP_Cmd_Remote_to_Local_Pipe") {
        if (RemoteBusyWait(
                "NP_VAL_CMD_COPY_REMOTE_TO_LOCAL_PIPE: Remote still under file operation...")) {
            std::lock_guard hostCalls(m_hostCalls);
            m_state.m_bPipelineSend.store(true);
            m_jobs.CopyRemoteToLocal(text, false);
            // Later downloads write to disk again: the pipe gets only this job's data.
            m_state.m_bPipelineSend.store(false);
            SetResult(reply, true);
        }
    } else if (command == "NP_Cmd_Remote_to_Remote") {
        if (RemoteBusyWait(
                "NP_VAL_CMD_COPY_LOCAL_TO_REMOTE: Remote still under file operation...")) {
            std::lock_guard hostCalls(m_hostCalls);
            m_jobs.CopyRemoteToRemote(text);
            SetResult(reply, true);
        }
        AddDeviceFlag(reply);
    }
}

void CServerNode::IssueRequestToRemote(const std::string& text, bool longForm) {
    std::string payload;
    if (longForm) {
        payload = GetTagText(text, "NP_Local_Request_Info_2");
    } else {
        payload = GetTagText(text, "NP_Local_Request_Info_2");
        if (payload.empty()) {
            CXMLMsg request;
            request.Load(text);
            payload = request.GetValue("NP_Local_Request_Info");
        }
    }
    m_channel.Issue(payload, true);
    if (longForm)
        PX_TRACE(m_trace, TraceChannel::Pipe,
                 "CServerNode::ServiceProvider(): Send Remote Long Request through U-Channel...");
    else
        m_trace.Printf("CServerNode::ServiceProvider(): Send Remote Request through U-Channel...");
    if (!longForm || m_trace.IsOn(TraceChannel::Pipe)) {
        if (payload.size() <= kRequestTraceLimit)
            m_trace.Printf("    ... strRequestXML: %s", payload.c_str());
        else
            m_trace.Printf("    ... strRequestXML (left 256): %s",
                           payload.substr(0, kRequestTraceLimit).c_str());
    }
}

bool CServerNode::InvokeApp(CXMLMsg& request) {
    const std::string path = request.GetValue("NP_Invoke_App_Path");
    const std::string parameters = request.GetValue("NP_Invoke_App_Params");
    const std::string working = request.GetValue("NP_Invoke_App_Working_Path");
    PX_TRACE(m_trace, TraceChannel::General,
             "Pontix::ShellExecApp(): strApp: %s, strParameters: %s, strAppWorkingPath: %s",
             path.c_str(), parameters.c_str(), working.c_str());
    if (path.empty())
        return false;
    return m_link.OpenOrStart(path, SplitParameters(parameters), working);
}

void CServerNode::AddDeviceFlag(CXMLMsg& reply) {
    if (!m_link.LinkConnected() && !m_link.RemoteAppOn())
        reply.SetValue("NP_Exe_Result_Device_Is_Removed", "Y");
}

std::string CServerNode::RemoteOsType() {
    switch (m_link.PeerMode()) {
    case 32:
        return "Linux";
    case 16:
        return "Mac";
    default:
        return "Windows";
    }
}

bool CServerNode::OtherPlatformPeer() {
    const int mode = m_link.PeerMode();
    return mode == 16 || mode == 32;
}

} // namespace pontix
