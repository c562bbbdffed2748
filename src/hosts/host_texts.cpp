#include "hosts/host_texts.h"

#include "app/language_texts.h"
#include "app/trace.h"
#include "hosts/host_shared_state.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

namespace pontix {

namespace {

constexpr uint32_t kResultNotOkId = 61485;
constexpr uint32_t kTargetExistedId = 61486;
constexpr uint32_t kReadOnlyHostId = 61487;
constexpr uint32_t kTargetNameExistedId = 61497;
constexpr uint32_t kOffLineId = 61498;
constexpr uint32_t kTargetMissingId = 61500;
constexpr uint32_t kUserAbortId = 61505;
constexpr size_t kMaxSystemTextChars = 2048;

bool IsPosixPeer(PeerMode peer) {
    return peer == PeerMode::BigEndianPosix || peer == PeerMode::LittleEndianPosix;
}

} // namespace

HostTexts::HostTexts(LanguageTexts& texts, HostSharedState& shared, Trace& trace)
    : m_texts(texts), m_shared(shared), m_trace(trace) {}

std::string HostTexts::Load(const std::string& key, uint32_t id) const {
    return m_texts.LoadText(key, id);
}

std::string HostTexts::UserAbortText() const {
    return Load("IDS_ZEV_MSG_ERR_OPERATION_USER_ABORT", kUserAbortId);
}

std::string HostTexts::GetErrorText(int code, uint32_t systemError) const {
    switch (code) {
    case host_result::kFailed: {
        const uint32_t error = systemError ? systemError : m_shared.m_lastRemoteError.load();
        if (error)
            return FormatErrMsg(error, true);
        return Load("IDS_ZEV_MSG_ERR_RESULT_NOT_OK", kResultNotOkId);
    }
    case host_result::kTargetExists:
        return Load("IDS_ZEV_MSG_ERR_TARGET_EXISTED", kTargetExistedId);
    case host_result::kTargetMissing:
        return Load("IDS_ZEV_MSG_ERR_TARGET_UNEXISTED", kTargetMissingId);
    case host_result::kReadOnly:
        return Load("", kReadOnlyHostId);
    case host_result::kUserAbort:
        return UserAbortText();
    case host_result::kOffLine:
    case host_result::kOffLineToo:
        return Load("", kOffLineId);
    case host_result::kWriteProtected:
        return FormatErrMsg(platform::win32::kWriteProtect, true);
    case host_result::kNoDevice:
        return FormatErrMsg(55, true);
    case host_result::kInvalidName:
        return FormatErrMsg(platform::win32::kInvalidName, true);
    default:
        return {};
    }
}

std::string HostTexts::GetSystemErrorText(uint32_t code) const {
    if (code == 0)
        code = platform::LastError();
    if (code == platform::win32::kAlreadyExists)
        return Load("", kTargetNameExistedId);
    return FormatErrMsg(code, true);
}

std::string HostTexts::FormatErrMsg(uint32_t code, bool fromThisComputer, PeerMode peer) const {
    if (!fromThisComputer && IsPosixPeer(peer) && code != 19 && code != 112) {
        if (code == 87) {
            const std::string text = Load("IDS_THE_FILENAME_CONTAINS_ILLEGAL_CHAR", 0);
            if (!text.empty())
                return text;
            return "The filename contains illegal characters (such as /\\:*?\"<>|)";
        }
        // The peer's run-time library numbers are errno values.
        return platform::ErrnoText(static_cast<int>(code));
    }
    std::string text = platform::SystemErrorText(code);
    if (text.size() > kMaxSystemTextChars)
        text.resize(kMaxSystemTextChars);
    if (text.empty())
        return "Format message failed.  Error: " + std::to_string(code);
    m_shared.SetErrorDesc(platform::Utf16FromAnsi(text));
    PX_TRACE(m_trace, TraceChannel::General, "FormatErrMsg(): errorBuffer: '%s', count: %d ",
             text.c_str(), static_cast<int>(text.size()));
    return text;
}

std::string HostTexts::ExceptionText(std::string_view operation, std::string_view message) {
    if (message.size() > 255)
        message = message.substr(0, 255);
    return Format("%s fail because of this error: %s", {operation, message});
}

std::string HostTexts::Format(std::string_view format,
                              std::initializer_list<std::string_view> args) {
    std::string result;
    auto next = args.begin();
    size_t at = 0;
    while (at < format.size()) {
        const size_t mark = format.find("%s", at);
        if (mark == std::string_view::npos || next == args.end()) {
            result.append(format.substr(at));
            break;
        }
        result.append(format.substr(at, mark - at));
        result.append(*next++);
        at = mark + 2;
    }
    return result;
}

} // namespace pontix
