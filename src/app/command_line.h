#pragma once

#include "app/trace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pontix {

inline constexpr uint32_t kDefaultPipeBufferSize = 0xA00000;
inline constexpr const char* kDefaultServicePipeName = "\\\\.\\pipe\\ZEV_RAVedozIzez";

struct CommandLineOptions {
    // The bridge drive letter after "Driver", 0 when not given.
    char driveLetter = 0;
    // Input and output buffer size of the service pipe.
    uint32_t pipeBufferSize = kDefaultPipeBufferSize;
    // The service pipe in Windows form, "\\.\pipe\NAME".
    std::string pipeName = kDefaultServicePipeName;
};

// Reads the options from the arguments; arguments[0] is the program path. Arguments are
// examined up to the first empty one. An argument carrying "-GS:PNamePipeBufferSize:" or
// "-GS:functPontixPipeName:" anywhere gives the rest of it as the value; nothing after the
// option keeps the default. A buffer size that is not a decimal number from 0 to 2^31-1,
// and a pipe name that is not a plain name (a path separator, "." or ".."), are ignored
// and traced, since the pipe name becomes a file name in the runtime folder.
CommandLineOptions ParseCommandLine(const std::vector<std::string>& arguments, Trace& trace);

} // namespace pontix
