#include "tools/copy_notices.h"

#include "pipe/pipe_marker.h"
#include "platform/smb_client.h"
#include "platform/text_encoding.h"
#include "tools/service_replies.h"
#include "tools/service_vocabulary.h"
#include "xml/xml_message.h"

namespace pontix::tools {

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdNo = 7;
constexpr int kIconMask = 0xF0;
constexpr int kIconStop = 0x10;
constexpr int kIconWarning = 0x30;

std::string SuccessReply() {
    return std::string("<ZEVMSG><T1>") + vocab::kSuccess + "</T1></ZEVMSG>";
}

std::string FlagReply(const char* tag) {
    CXMLMsg reply;
    reply.SetValue(tag, "Y");
    return reply.GetXML();
}

// The text of a hex UTF-16 tag when it decodes to something, else of the plain tag.
std::string TextOf(CXMLMsg& message, const char* plainTag, const char* hexTag) {
    const std::string hex = message.GetValue(hexTag);
    if (!hex.empty()) {
        if (const auto wide = platform::Utf16FromHex(hex); wide && !wide->empty())
            return platform::AnsiFromUtf16(*wide);
    }
    return message.GetValue(plainTag);
}

} // namespace

int SafeMessageBoxAnswer(int type) {
    switch (type & 0xF) {
    case 0:
        return kIdOk;
    case 2: // abort, retry, ignore
        return kIdAbort;
    case 4: // yes, no
        return kIdNo;
    default:
        return kIdCancel;
    }
}

std::vector<std::string> CopyNotices::Errors() const {
    std::lock_guard<std::mutex> lock(m_errorsLock);
    return m_errors;
}

void CopyNotices::ServiceProvider(std::string_view message, PipeReplyBuffer& reply) {
    if (message.size() < kPipeMarkerSize)
        return;
    // A logon's reply holds a password: the text goes once it is in the reply buffer.
    std::string text = Answer(message.substr(kPipeMarkerSize));
    reply.SetText(text);
    platform::WipeText(text);
}

std::string CopyNotices::AnswerMessageBox(CXMLMsg& notice) {
    const std::string title = TextOf(notice, "NP_Message_Box_Title", "NP_Message_Box_Title_Hex");
    const std::string text = TextOf(notice, "NP_Message_Box_Content", "NP_Message_Box_Content_Hex");
    const int type = notice.GetIntValue("NP_Message_Box_TypeID");
    const int icon = type & kIconMask;
    const bool error = icon == kIconStop || icon == kIconWarning;
    if (error) {
        std::lock_guard<std::mutex> lock(m_errorsLock);
        m_errors.push_back(text);
    }
    m_observer.Message(title, text, error);
    CXMLMsg reply;
    reply.SetIntValue("NP_Message_Box_Return_Value", SafeMessageBoxAnswer(type), true);
    return reply.GetXML();
}

std::string CopyNotices::AnswerLogon(CXMLMsg& notice) {
    const std::string place =
        TextOf(notice, "NP_Network_Logon_Place", "NP_Network_Logon_Place_Hex");
    const std::string text = notice.GetValue("NP_Network_Logon_Message");
    std::string user;
    if (const auto wide = platform::Utf16FromHex(notice.GetValue("NP_Network_Logon_User_Hex")))
        user = platform::AnsiFromUtf16(*wide);
    std::string password;
    if (m_cancel.load() || !m_observer.AskLogon(place, text, user, password)) {
        platform::WipeText(password);
        return FlagReply("NP_Network_Logon_Cancel");
    }
    std::u16string widePassword = platform::Utf16FromAnsi(password);
    platform::WipeText(password);
    std::string passwordHex = platform::HexFromUtf16(widePassword);
    platform::WipeText(widePassword);
    std::string reply = std::string("<ZEVMSG><NP_Network_Logon_OK>Y</NP_Network_Logon_OK>") +
                        "<NP_Network_Logon_User_Hex>" +
                        platform::HexFromUtf16(platform::Utf16FromAnsi(user)) +
                        "</NP_Network_Logon_User_Hex><NP_Network_Logon_Password_Hex>";
    reply += passwordHex;
    reply += "</NP_Network_Logon_Password_Hex></ZEVMSG>";
    platform::WipeText(passwordHex);
    return reply;
}

std::chrono::milliseconds CopyNotices::QuietFor() const {
    if (m_answering.load() > 0)
        return std::chrono::milliseconds(0);
    const auto last = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(m_lastNotice.load()));
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 last);
}

std::string CopyNotices::Answer(std::string_view text) {
    // A question may wait for the user as long as it takes: no silence while one is open.
    m_answering.fetch_add(1);
    bool news = false;
    std::string reply = AnswerNotice(text, news);
    if (news)
        m_lastNotice.store(std::chrono::steady_clock::now().time_since_epoch().count());
    m_answering.fetch_sub(1);
    return reply;
}

std::string CopyNotices::AnswerNotice(std::string_view text, bool& news) {
    CXMLMsg notice;
    if (text.empty() || !notice.Load(text))
        return {};
    const std::string command = notice.GetValue("NP_Cmd");
    // Only what tells of the job is a sign of life: a cancel poll, or the same progress
    // again, comes from a job that may be stuck.
    news = command != vocab::kCancelPoll && command != vocab::kProgressNotice;

    if (command == vocab::kProgressNotice) {
        ProgressNotice progress;
        progress.item =
            TextOf(notice, "NP_Copy_Process_Progress_Info", "NP_Copy_Process_Progress_Info_Hex");
        progress.elapsedText = notice.GetValue("NP_Copy_Process_Elasp_Time");
        progress.total =
            ParseDecimal(notice.GetValue("NP_Copy_Process_Progress_Bar_Total")).value_or(0);
        progress.current =
            ParseDecimal(notice.GetValue("NP_Copy_Process_Progress_Bar_Current")).value_or(0);
        {
            std::lock_guard lock(m_progressLock);
            news = progress.item != m_lastProgress.item ||
                   progress.current != m_lastProgress.current ||
                   progress.total != m_lastProgress.total;
            m_lastProgress = progress;
        }
        m_observer.Progress(progress);
        return SuccessReply();
    }
    if (command == vocab::kConfirmation) {
        const std::string message =
            TextOf(notice, "NP_Copy_Confirmation_Message", "NP_Copy_Process_Progress_Info_Hex");
        const bool several = notice.GetValue("NP_Copy_Confirmation_MutipleOpr") == "Y";
        const ReplaceAnswer answer =
            m_cancel.load() ? ReplaceAnswer::Cancel : m_observer.AskReplace(message, several);
        switch (answer) {
        case ReplaceAnswer::Cancel:
            return FlagReply("NP_Copy_Confirmation_Cancel");
        case ReplaceAnswer::Yes:
            return FlagReply("NP_Copy_Confirmation_Yes");
        case ReplaceAnswer::No:
            return FlagReply("NP_Copy_Confirmation_No");
        case ReplaceAnswer::All:
            return FlagReply("NP_Copy_Confirmation_Replace_All");
        }
    }
    if (command == vocab::kCancelPoll) {
        CXMLMsg reply;
        reply.SetValue("NP_User_Click_Cancel", m_cancel.load() ? "Y" : "N");
        return reply.GetXML();
    }
    if (command == vocab::kMessageBox)
        return AnswerMessageBox(notice);
    if (command == vocab::kNetworkLogon)
        return AnswerLogon(notice);
    if (command == vocab::kRemoteOffline)
        m_offline.store(true);
    else if (command == vocab::kRemoteOnline)
        m_offline.store(false);
    else if (command == m_finishCommand && notice.GetValue("NP_CASID") == m_sessionId)
        m_finished.Set();
    return SuccessReply();
}

} // namespace pontix::tools
