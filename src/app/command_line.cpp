#include "app/command_line.h"

#include <charconv>
#include <string_view>

namespace pontix {

namespace {

constexpr std::string_view kBufferSizeOption = "-GS:PNamePipeBufferSize:";
constexpr std::string_view kPipeNameOption = "-GS:functPontixPipeName:";

// The argument without the option text, or nothing when the option is not in it.
bool TakeOptionValue(const std::string& argument, std::string_view option, std::string& value) {
    const size_t at = argument.find(option);
    if (at == std::string::npos)
        return false;
    value = argument.substr(0, at) + argument.substr(at + option.size());
    return true;
}

bool ParseBufferSize(const std::string& text, uint32_t& size) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 0x7FFFFFFFu)
        return false;
    size = value;
    return true;
}

bool IsPlainPipeName(const std::string& name) {
    return name != "." && name != ".." && name.find_first_of("\\/") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

CommandLineOptions ParseCommandLine(const std::vector<std::string>& arguments, Trace& trace) {
    CommandLineOptions options;
    if (arguments.size() > 2 && arguments[1] == "Driver" && !arguments[2].empty())
        options.driveLetter = arguments[2][0];

    for (const std::string& argument : arguments) {
        if (argument.empty())
            break;
        std::string value;
        if (TakeOptionValue(argument, kBufferSizeOption, value) && !value.empty()) {
            if (ParseBufferSize(value, options.pipeBufferSize))
                PX_TRACE(trace, TraceChannel::General,
                         "Get customer namepipe buffer size setting: %d",
                         static_cast<int>(options.pipeBufferSize));
            else
                PX_TRACE(trace, TraceChannel::General,
                         "PX::ParseCommandLine ignores pipe buffer size \"%s\"", value.c_str());
        } else if (TakeOptionValue(argument, kPipeNameOption, value) && !value.empty()) {
            if (IsPlainPipeName(value)) {
                options.pipeName = "\\\\.\\pipe\\" + value;
                PX_TRACE(trace, TraceChannel::General, "Get customer namepipe name: %s",
                         options.pipeName.c_str());
            } else {
                PX_TRACE(trace, TraceChannel::General,
                         "PX::ParseCommandLine ignores pipe name \"%s\"", value.c_str());
            }
        }
    }
    return options;
}

} // namespace pontix
