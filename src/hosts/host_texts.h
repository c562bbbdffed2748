#pragma once

#include "protocol/peer_mode.h"

#include <cstdint>
#include <string>
#include <string_view>

// The error and message texts of the host operations. System texts that it fetches are also
// kept in the shared error text (m_lpwErrorDesc), where the pipe service reads them.
namespace pontix {

class HostSharedState;
class LanguageTexts;
class Trace;

// Result codes that host operations and jobs report.
namespace host_result {
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kTargetExists = 2;
constexpr int kTargetMissing = 3;
constexpr int kReadOnly = 5;
constexpr int kUserAbort = 8;
constexpr int kOffLine = 10;
constexpr int kOffLineToo = 13;
constexpr int kWriteProtected = 11;
constexpr int kNoDevice = 12;
constexpr int kInvalidName = 123;
} // namespace host_result

class HostTexts {
public:
    HostTexts(LanguageTexts& texts, HostSharedState& shared, Trace& trace);

    // The text of a key, else of the string number.
    std::string Load(const std::string& key, uint32_t id) const;
    std::string UserAbortText() const;

    // The text of a result code; for code 1 the system text of `systemError`, else of the
    // last error recorded by a remote operation, else "Operation fail!".
    std::string GetErrorText(int code, uint32_t systemError = 0) const;
    // The system text of a Win32 code (0: the calling thread's last error); 183 gives
    // "Target name is existed!".
    std::string GetSystemErrorText(uint32_t code = 0) const;
    // The text of an error code; `fromThisComputer` is false for a code the other computer
    // reported, which a peer of another platform gives as a run-time library number.
    std::string FormatErrMsg(uint32_t code, bool fromThisComputer,
                             PeerMode peer = PeerMode::Windows) const;

    // "<operation> fail because of this error: <message>" (message cut to 255 characters).
    static std::string ExceptionText(std::string_view operation, std::string_view message);

    // Fills the first "%s" of a text with each argument in turn (texts from the language file
    // are never used as a printf format).
    static std::string Format(std::string_view format,
                              std::initializer_list<std::string_view> args);

private:
    LanguageTexts& m_texts;
    HostSharedState& m_shared;
    Trace& m_trace;
};

} // namespace pontix
