#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The two commands the listener handles itself before the command service sees a request.
namespace pontix {

inline constexpr const char* kCmdTerminateListen = "NP_Cmd_Iterminate_Listen_Thread";
inline constexpr const char* kCmdResetPipeParams = "NP_Cmd_ResetPipeParams";
// A request text of this length or longer is never taken as a pipe-control command.
inline constexpr size_t kPipeControlTextLimit = 1024;
// Buffer sizes above this are refused (the command line takes the same range).
inline constexpr uint32_t kMaxPipeBufferSize = 0x7FFFFFFF;

inline constexpr const char* kControlSuccessReply =
    "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";
inline constexpr const char* kControlFailReply = "<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>";

enum class PipeControlCommand { None, TerminateListen, ResetPipeParams };

struct PipeControlRequest {
    PipeControlCommand command = PipeControlCommand::None;
    // ResetPipeParams: the new pipe name ("" keeps it) and sizes (0 keeps them).
    std::string pipeName;
    uint32_t inputSize = 0;
    uint32_t outputSize = 0;
    // False when a value is unusable: a name that is not a local pipe name, a size that is
    // not a decimal number up to kMaxPipeBufferSize. Nothing of such a request is applied.
    bool valid = true;
};

// Reads a request text (the part after the marker). Only a text that contains "<ZEVMSG>"
// and whose NP_Cmd is one of the two names exactly is a command; anything else gives None.
PipeControlRequest ParsePipeControl(std::string_view text);

} // namespace pontix
