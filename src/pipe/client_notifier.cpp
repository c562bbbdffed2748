#include "pipe/client_notifier.h"

#include "pipe/pipe_client.h"
#include "pipe/pipe_marker.h"
#include "pipe/service_registry.h"
#include "platform/smb_client.h"
#include "platform/text_encoding.h"
#include "platform/tick_count.h"
#include "platform/win32_error.h"
#include "xml/tag_text.h"
#include "xml/xml_message.h"

#include <chrono>
#include <cstdlib>

namespace pontix {

namespace {

constexpr const char* kSuccess = "NP_Exe_Result_Success";
constexpr const char* kOnlineNotice = "<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Is_Online</NP_Cmd>"
                                      "<NP_Src_Notify_Source>NP_Val_Native_Engine"
                                      "</NP_Src_Notify_Source></ZEVMSG>";
constexpr const char* kNetworkModeFolder = "{3C1E7B20-5A9D-4F61-B8E2-7D04C9A51F36}";
constexpr const char* kNetworkModeProgram = "Lumiran.exe";
constexpr const char* kNetworkModeParameter =
    "-GS:RTEnv\"<ZEVMSG><RemoteIsNetworkMode>Y</RemoteIsNetworkMode></ZEVMSG>\"";
constexpr std::uint32_t kProgressGapMs = 49;
constexpr std::uint32_t kOfflineRetryMs = 20;

// A folder and a name joined with the separator the folder already uses.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    const bool windows =
        folder.find('\\') != std::string::npos || (folder.size() >= 2 && folder[1] == ':');
    const char separator = windows ? '\\' : '/';
    if (folder.back() == separator)
        return folder + name;
    return folder + separator + name;
}

// Whether a sent request's reply did not come in time (PipeTransact's report).
bool ReplyTimedOut(bool sent) {
    return sent && platform::LastError() == platform::win32::kSemTimeout;
}

std::string FileNamePart(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

ClientNotifier::ClientNotifier(Trace& trace, ServiceState& state, ServiceLink& link,
                               RegistryAccess& registry, uint32_t bufferSize, ClientWaits waits)
    : m_trace(trace), m_state(state), m_link(link), m_registry(registry), m_bufferSize(bufferSize),
      m_waits(waits), m_settings(PipeParams{kSuiteNotifyPipe, bufferSize, bufferSize}),
      m_sender(m_settings, trace), m_busyWaitMs(waits.m_busyMs),
      m_linkNoticeThread([this] { LinkNoticeLoop(); }) {
    m_sender.SetBusyWaitMs(waits.m_busyMs);
    m_sender.SetReplyWaitMs(waits.m_replyMs);
}

ClientNotifier::~ClientNotifier() {
    {
        std::lock_guard lock(m_linkNoticeLock);
        m_stopLinkNotices = true;
    }
    m_linkNoticeChanged.notify_all();
    m_linkNoticeThread.join();
}

void ClientNotifier::QueueLinkNotice(std::function<void()> send) {
    {
        std::lock_guard lock(m_linkNoticeLock);
        m_linkNotices.push_back(std::move(send));
    }
    m_linkNoticeChanged.notify_all();
}

void ClientNotifier::LinkNoticeLoop() {
    std::unique_lock lock(m_linkNoticeLock);
    for (;;) {
        m_linkNoticeChanged.wait(
            lock, [this] { return m_stopLinkNotices.load() || !m_linkNotices.empty(); });
        if (m_stopLinkNotices.load())
            return;
        std::function<void()> send = std::move(m_linkNotices.front());
        m_linkNotices.pop_front();
        m_linkNoticeSending = true;
        lock.unlock();
        send();
        lock.lock();
        m_linkNoticeSending = false;
        m_linkNoticeChanged.notify_all();
    }
}

bool ClientNotifier::WaitLinkNoticesSent(uint32_t timeoutMs) {
    std::unique_lock lock(m_linkNoticeLock);
    return m_linkNoticeChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return m_linkNotices.empty() && !m_linkNoticeSending;
    });
}

bool ClientNotifier::Exchange(const std::string& pipe, const std::string& text, std::string& reply,
                              uint32_t replyWaitMs) {
    PipeReply answer;
    const bool sent = PipeTransact(pipe, MarkedMessage(kServiceMarkerKind, text), &answer,
                                   m_settings.Get().outputSize, m_busyWaitMs.load(), replyWaitMs);
    reply = sent ? answer.Text() : std::string();
    return sent;
}

void ClientNotifier::ForgetWhenGone(const std::string& pipe) {
    if (platform::LastError() != platform::win32::kFileNotFound)
        return;
    PX_TRACE(m_trace, TraceChannel::Pipe, "Client pipe %s is gone: no more notices go there",
             pipe.c_str());
    m_state.ForgetCustomerPipe(pipe);
}

bool ClientNotifier::Request(const std::string& pipe, const std::string& text, std::string& reply) {
    return m_sender.SendPipeRequest(text, reply, pipe) != 0;
}

bool ClientNotifier::Post(const std::string& pipe, const std::string& text) {
    return m_sender.PostPipeRequest(text, pipe) != 0;
}

std::string ClientNotifier::NoticeDestination() const {
    std::string pipe = m_state.NoticePipe();
    return pipe.empty() ? std::string(kSuiteNotifyPipe) : pipe;
}

void ClientNotifier::AfterSend(const std::string& destination) {
    if (destination != kSuiteNotifyPipe)
        m_settings.SetPipeParams(kSuiteNotifyPipe, m_bufferSize, m_bufferSize);
}

void ClientNotifier::RemoteOnline() {
    WriteUserText(m_registry, kRegistryStateKey, "Online", "Y");
    QueueLinkNotice([this] {
        for (const auto& pipe : m_state.RegisteredPipes()) {
            if (m_stopLinkNotices.load())
                break;
            std::string reply;
            if (!Exchange(pipe, kOnlineNotice, reply, m_busyWaitMs.load()))
                ForgetWhenGone(pipe);
        }
        m_settings.SetPipeName(kSuiteNotifyPipe);
        if (!m_stopLinkNotices.load())
            Post(kSuiteNotifyPipe, kOnlineNotice);
    });
}

void ClientNotifier::RemoteOffline() {
    m_link.ClearLoginFlag();
    WriteUserText(m_registry, kRegistryStateKey, "Online", "N");
    m_state.m_remoteOperation.store(false);
    CXMLMsg notice;
    notice.SetValue("NP_Cmd", "NP_Cmd_Remote_Is_Offline");
    notice.SetValue("NP_Src_Notify_Source", "NP_Val_Native_Engine");
    notice.SetValue("NP_Connection_Device_On", m_link.DeviceOn() ? "Y" : "N");
    QueueLinkNotice([this, text = notice.GetXML()] {
        for (const auto& pipe : m_state.RegisteredPipes()) {
            if (m_stopLinkNotices.load())
                break;
            bool sentOnce = false;
            for (int attempt = 0; attempt < 2; ++attempt) {
                PX_TRACE(m_trace, TraceChannel::Pipe,
                         "Pontix(): Send OFFLINE notice to custom application: %s, retry, "
                         "nTimeout: %d",
                         pipe.c_str(), attempt);
                std::string reply;
                sentOnce = Exchange(pipe, text, reply, m_busyWaitMs.load()) || sentOnce;
                if (reply.find(kSuccess) != std::string::npos)
                    break;
                if (attempt == 0)
                    platform::SleepMs(kOfflineRetryMs);
            }
            if (!sentOnce)
                ForgetWhenGone(pipe);
        }
        m_settings.SetPipeName(kSuiteNotifyPipe);
    });
}

void ClientNotifier::CopyProgress(const std::string& text, const std::u16string& wideText,
                                  const std::string& elapsedText, std::uint64_t total,
                                  std::uint64_t current) {
    {
        std::lock_guard lock(m_progressLock);
        if (m_progressSent && text == m_lastProgressText && elapsedText == m_lastElapsedText &&
            total == m_lastTotal && current == m_lastCurrent)
            return;
        m_lastProgressText = text;
        m_lastElapsedText = elapsedText;
        m_lastTotal = total;
        m_lastCurrent = current;
        m_progressSent = true;
        if (text.find("\"\"") != std::string::npos)
            return;
        const std::uint32_t now = platform::TickCount();
        if (m_lastProgressTick != 0 && now - m_lastProgressTick <= kProgressGapMs)
            return;
        m_lastProgressTick = now == 0 ? 1 : now;
    }
    CXMLMsg notice;
    notice.SetValue("NP_Cmd", "NP_Cmd_Copy_Progress_Status_Notify");
    notice.SetValue("NP_Copy_Process_Progress_Info", text);
    if (!wideText.empty())
        notice.SetValue("NP_Copy_Process_Progress_Info_Hex", platform::HexFromUtf16(wideText));
    notice.SetValue("NP_Copy_Process_Elasp_Time", elapsedText);
    notice.SetValue("NP_Copy_Process_Progress_Bar_Total", std::to_string(total), true);
    notice.SetValue("NP_Copy_Process_Progress_Bar_Current", std::to_string(current), true);
    const std::string destination = NoticeDestination();
    Post(destination, notice.GetXML());
    AfterSend(destination);
}

std::optional<int> ClientNotifier::AskConfirmation(const std::string& message,
                                                   const std::optional<std::u16string>& wideMessage,
                                                   bool severalItems) {
    std::lock_guard lock(m_confirmLock);
    CXMLMsg question;
    question.SetValue("NP_Cmd", "NP_Cmd_Get_Confirmation_For_Copy");
    question.SetValue("NP_Copy_Confirmation_Message", message);
    if (wideMessage && !wideMessage->empty())
        question.SetValue("NP_Copy_Process_Progress_Info_Hex",
                          platform::HexFromUtf16(*wideMessage));
    if (severalItems)
        question.SetValue("NP_Copy_Confirmation_MutipleOpr", "Y");
    const std::string destination = NoticeDestination();
    std::string reply;
    const bool asked = Exchange(destination, question.GetXML(), reply, m_waits.m_questionMs);
    const bool timedOut = ReplyTimedOut(asked);
    AfterSend(destination);
    if (timedOut) {
        // Nobody said to replace: keep the target and end the copy.
        m_trace.Printf("Pontix: no answer from %s to the replace question \"%s\" in time: cancel",
                       destination.c_str(), message.c_str());
        return kConfirmCancel;
    }
    if (reply.empty())
        return std::nullopt;
    CXMLMsg answer;
    answer.Load(reply);
    if (answer.GetValue("NP_Copy_Confirmation_Replace_All") == "Y")
        return kConfirmReplaceAll;
    if (answer.GetValue("NP_Copy_Confirmation_Cancel") == "Y")
        return kConfirmCancel;
    if (answer.GetValue("NP_Copy_Confirmation_Yes") == "Y")
        return kConfirmReplace;
    if (answer.GetValue("NP_Copy_Confirmation_No") == "Y")
        return kConfirmSkip;
    return std::nullopt;
}

bool ClientNotifier::AskNetworkLogon(const std::string& place, const std::string& text,
                                     std::string& user, std::string& password) {
    std::lock_guard lock(m_confirmLock);
    CXMLMsg question;
    question.SetValue("NP_Cmd", "NP_Cmd_Get_Network_Logon");
    question.SetValue("NP_Network_Logon_Place", place);
    question.SetValue("NP_Network_Logon_Place_Hex",
                      platform::HexFromUtf16(platform::Utf16FromAnsi(place)));
    question.SetValue("NP_Network_Logon_Message", text);
    if (!user.empty())
        question.SetValue("NP_Network_Logon_User_Hex",
                          platform::HexFromUtf16(platform::Utf16FromAnsi(user)));
    const std::string destination = NoticeDestination();
    // Not through Exchange: the reply holds the password, and every copy of it is wiped here.
    PipeReply answer;
    const bool asked =
        PipeTransact(destination, MarkedMessage(kServiceMarkerKind, question.GetXML()), &answer,
                     m_settings.Get().outputSize, m_busyWaitMs.load(), m_waits.m_questionMs);
    const bool timedOut = ReplyTimedOut(asked);
    AfterSend(destination);
    std::string reply = asked ? answer.Text() : std::string();
    platform::WipeText(answer.content);
    if (timedOut) {
        m_trace.Printf("Pontix: no answer from %s to the logon question for %s in time: cancel",
                       destination.c_str(), place.c_str());
        return false;
    }
    bool given = false;
    if (GetTagText(reply, "NP_Network_Logon_OK") == "Y") {
        std::string userHex = GetTagText(reply, "NP_Network_Logon_User_Hex");
        std::string passwordHex = GetTagText(reply, "NP_Network_Logon_Password_Hex");
        auto wideUser = platform::Utf16FromHex(userHex);
        auto widePassword = platform::Utf16FromHex(passwordHex);
        if (wideUser && widePassword && !wideUser->empty()) {
            user = platform::AnsiFromUtf16(*wideUser);
            platform::WipeText(password);
            password = platform::AnsiFromUtf16(*widePassword);
            given = true;
        }
        if (widePassword)
            platform::WipeText(*widePassword);
        platform::WipeText(passwordHex);
    }
    platform::WipeText(reply);
    return given;
}

int ClientNotifier::PollUserCancel() {
    const std::string destination = NoticeDestination();
    std::string reply;
    Request(destination, "<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_User_Click_Cancel</NP_Cmd></ZEVMSG>",
            reply);
    AfterSend(destination);
    if (reply.empty())
        return 0;
    CXMLMsg answer;
    answer.Load(reply);
    if (answer.GetValue("NP_User_Click_Cancel") != "Y")
        return 0;
    m_link.SetHostsAbort(true);
    return 1;
}

int ClientNotifier::ShowMessageBox(const std::string& title, const std::string& content,
                                   std::uint32_t type, const std::u16string& wideContent) {
    CXMLMsg box;
    box.SetValue("NP_Cmd", "NP_Cmd_Show_Message_Box");
    box.SetValue("NP_Message_Box_Title", title);
    box.SetValue("NP_Message_Box_Title_Hex",
                 platform::HexFromUtf16(platform::Utf16FromAnsi(title)));
    box.SetValue("NP_Message_Box_Content", content);
    box.SetValue("NP_Message_Box_Content_Hex",
                 platform::HexFromUtf16(wideContent.empty() ? platform::Utf16FromAnsi(content)
                                                            : wideContent));
    box.SetValue("NP_Message_Box_TypeID", std::to_string(type), true);
    const std::string text = box.GetXML();
    PX_TRACE(m_trace, TraceChannel::General,
             "Pontix ask client to show message. m_strCustomerServerNamePipeName: %s, "
             "strData : %s",
             m_state.NoticePipe().c_str(), content.c_str());
    const std::string destination = NoticeDestination();
    std::string reply;
    const bool asked = Exchange(destination, text, reply, m_waits.m_questionMs);
    const bool timedOut = ReplyTimedOut(asked);
    AfterSend(destination);
    if (timedOut) {
        m_trace.Printf("Pontix: no answer from %s to the message \"%s\" in time",
                       destination.c_str(), content.c_str());
        return -1;
    }
    if (reply.empty())
        Exchange(kSuiteNotifyPipe, text, reply, m_waits.m_questionMs);
    if (reply.empty())
        return -1;
    CXMLMsg answer;
    answer.Load(reply);
    const std::string value = answer.GetValue("NP_Message_Box_Return_Value");
    char* end = nullptr;
    const long button = std::strtol(value.c_str(), &end, 10);
    return value.empty() || *end != '\0' ? 0 : static_cast<int>(button);
}

void ClientNotifier::NoticeBadConnection() {
    const std::string destination = NoticeDestination();
    std::string reply;
    Request(destination, "<ZEVMSG><NP_Cmd>NP_Cmd_Notice_Bad_Connection_Status</NP_Cmd></ZEVMSG>",
            reply);
    AfterSend(destination);
    PX_TRACE(m_trace, TraceChannel::Pipe,
             "Pontix notice the client bad connection status, strRetData: %s", reply.c_str());
}

int ClientNotifier::DetectNetworkMode() {
    WriteUserText(m_registry, kRegistrySuiteKey, "NetMode", "Y");
    std::string reply;
    Request(kSuiteNotifyPipe, "<ZEVMSG><NP_Cmd>NP_Cmd_Detect_Net_Mode</NP_Cmd></ZEVMSG>", reply);
    if (!reply.empty()) {
        CXMLMsg answer;
        answer.Load(reply);
        if (answer.GetValue("T1") == kSuccess)
            return 1;
    }
    const std::string deployment =
        m_registry
            .ReadText(RegistryHive::CurrentUser, kRegistryStateKey, "HostDeploymentFunctionPath")
            .value_or("");
    const std::string folder = JoinPath(deployment, kNetworkModeFolder);
    PX_TRACE(m_trace, TraceChannel::Pipe, "Pontix(): Remote Share Host Deployment Path: %s",
             folder.c_str());
    std::string program = JoinPath(folder, kNetworkModeProgram);
    const auto share =
        m_registry.ReadText(RegistryHive::CurrentUser, kRegistryStateKey, "RemoteShare");
    if (share && !share->empty() && m_link.FileExists(JoinPath(folder, *share)))
        program = JoinPath(folder, *share);
    if (m_link.ProgramRunning(FileNamePart(program)))
        return 0;
    PX_TRACE(m_trace, TraceChannel::General,
             "Pontix::ShellExecApp(): strApp: %s, strParameters: %s, strAppWorkingPath: %s",
             program.c_str(), kNetworkModeParameter, folder.c_str());
    if (!m_link.StartProgram(program, {kNetworkModeParameter}, folder))
        return 0;
    m_state.m_networkModeProgramStarted.store(true);
    return 1;
}

bool ClientNotifier::SendPipelineData(const void* data, std::size_t length) {
    char reply[260] = {};
    std::size_t replyLength = 0;
    if (!m_sender.SendPipeData(data, length, reply, sizeof reply, kSuiteNotifyPipe,
                               kPlainMarkerKind, &replyLength))
        return false;
    const std::string text(reply, replyLength);
    return text.find(kSuccess) != std::string::npos;
}

} // namespace pontix
