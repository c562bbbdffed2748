#include "pipe/pipe_control.h"

#include "pipe/pipe_name.h"
#include "xml/xml_message.h"

namespace pontix {

namespace {

// "" is 0 (not given); anything but decimal digits up to the limit fails.
bool ParseSize(const std::string& text, uint32_t& size) {
    size = 0;
    if (text.empty())
        return true;
    if (text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > kMaxPipeBufferSize)
        return false;
    size = static_cast<uint32_t>(value);
    return true;
}

} // namespace

PipeControlRequest ParsePipeControl(std::string_view text) {
    PipeControlRequest request;
    if (text.find("<ZEVMSG>") == std::string_view::npos)
        return request;
    CXMLMsg message;
    message.Load(text);
    const std::string command = message.GetValue("NP_Cmd");
    if (command == kCmdTerminateListen) {
        request.command = PipeControlCommand::TerminateListen;
    } else if (command == kCmdResetPipeParams) {
        request.command = PipeControlCommand::ResetPipeParams;
        request.pipeName = message.GetValue("T5");
        if (!request.pipeName.empty() && !PipeBaseName(request.pipeName))
            request.valid = false;
        if (!ParseSize(message.GetValue("T6"), request.inputSize) ||
            !ParseSize(message.GetValue("T7"), request.outputSize))
            request.valid = false;
    }
    return request;
}

} // namespace pontix
