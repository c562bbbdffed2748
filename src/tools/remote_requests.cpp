#include "tools/remote_requests.h"

#include "pipe/pipe_marker.h"
#include "tools/service_vocabulary.h"
#include "xml/tag_text.h"
#include "xml/xml_message.h"

#include <chrono>

namespace pontix::tools {

namespace {

constexpr const char* kHandleRemoteRequest = "NP_Cmd_Handle_Remote_Request";
constexpr const char* kRequestOpen = "<NP_Remote_Request_Info_2>";
constexpr const char* kRequestClose = "</NP_Remote_Request_Info_2>";

// The raw request inside the forwarded form (it is not escaped there, so it is cut out by
// its tags rather than read as XML): from the first start tag to the last end tag.
std::string ForwardedRequest(std::string_view text) {
    const std::size_t open = text.find(kRequestOpen);
    const std::size_t close = text.rfind(kRequestClose);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return {};
    const std::size_t start = open + std::string_view(kRequestOpen).size();
    if (close < start)
        return {};
    return std::string(text.substr(start, close - start));
}

} // namespace

std::string RemoteRequestListener::Answer(std::string_view text) {
    Received received;
    received.request = GetTagText(text, "NP_Cmd") == kHandleRemoteRequest;
    received.text = received.request ? ForwardedRequest(text) : GetTagText(text, "NP_Cmd");
    {
        std::lock_guard lock(m_lock);
        m_received.push_back(std::move(received));
    }
    m_arrived.notify_all();
    return std::string("<ZEVMSG><T1>") + vocab::kSuccess + "</T1></ZEVMSG>";
}

void RemoteRequestListener::ServiceProvider(std::string_view message, PipeReplyBuffer& reply) {
    if (message.size() < kPipeMarkerSize)
        return;
    reply.SetText(Answer(message.substr(kPipeMarkerSize)));
}

bool RemoteRequestListener::Next(Received& received, std::uint32_t timeoutMs) {
    std::unique_lock lock(m_lock);
    if (!m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return !m_received.empty(); }))
        return false;
    received = std::move(m_received.front());
    m_received.pop_front();
    return true;
}

std::string RegisterPipeRequest(const std::string& pipeName) {
    CXMLMsg request;
    request.SetValue("NP_Cmd", "NP_Cmd_Register_Customer_Name_Pipe", true);
    request.SetValue("NP_Customer_Name_Pipe_Value", pipeName, true);
    // No window on Linux: the removed-bridge notice comes to the pipe instead.
    request.SetValue("NP_Customer_Window_Handle_Value", "0", true);
    return request.GetXML();
}

std::string IssueToRemoteRequest(const std::string& payload) {
    return "<ZEVMSG><NP_Cmd>NP_Cmd_Issue_Request_To_Remote</NP_Cmd><NP_Local_Request_Info_2>" +
           payload + "</NP_Local_Request_Info_2></ZEVMSG>";
}

std::string RemoteAnswerText(const std::string& request, const std::string& answer) {
    CXMLMsg message;
    message.SetValue("NP_Cmd", "NP_Cmd_General_Return_Status", true);
    message.SetValue("T1", vocab::kSuccess, true);
    message.SetValue("NP_Remote_Answer", answer, true);
    message.SetValue("NP_Up_Notice_NamePipe_Name",
                     GetTagText(request, "NP_Up_Notice_NamePipe_Name"));
    message.SetValue("NP_Async_Question_Answer_Session_ID",
                     GetTagText(request, "NP_Async_Question_Answer_Session_ID"));
    return message.GetXML();
}

} // namespace pontix::tools
