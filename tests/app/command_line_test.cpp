#include "app/command_line.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

struct Case {
    std::vector<std::string> arguments;
    char driveLetter;
    uint32_t bufferSize;
    std::string pipeName;
};

TEST(CommandLine, Options) {
    const std::string standard = "\\\\.\\pipe\\ZEV_RAVedozIzez";
    const Case cases[] = {
        {{"pontix"}, 0, 0xA00000, standard},
        {{"pontix", "Driver", "G:\\"}, 'G', 0xA00000, standard},
        // "Driver" counts only as the first argument and with a letter after it.
        {{"pontix", "Driver"}, 0, 0xA00000, standard},
        {{"pontix", "x", "Driver", "G"}, 0, 0xA00000, standard},
        {{"pontix", "driver", "G"}, 0, 0xA00000, standard},
        {{"pontix", "-GS:PNamePipeBufferSize:65536"}, 0, 65536, standard},
        {{"pontix", "-GS:PNamePipeBufferSize:"}, 0, 0xA00000, standard},
        {{"pontix", "-GS:PNamePipeBufferSize:-1"}, 0, 0xA00000, standard},
        {{"pontix", "-GS:PNamePipeBufferSize:12k"}, 0, 0xA00000, standard},
        {{"pontix", "-GS:functPontixPipeName:MyPipe"}, 0, 0xA00000, "\\\\.\\pipe\\MyPipe"},
        {{"pontix", "-GS:functPontixPipeName:"}, 0, 0xA00000, standard},
        {{"pontix", "-GS:functPontixPipeName:../x"}, 0, 0xA00000, standard},
        {{"pontix", "-GS:functPontixPipeName:a\\b"}, 0, 0xA00000, standard},
        // The option may stand anywhere inside an argument; the rest is the value.
        {{"pontix", "X-GS:functPontixPipeName:Y"}, 0, 0xA00000, "\\\\.\\pipe\\XY"},
        // Arguments after the first empty one are not examined.
        {{"pontix", "Driver", "E", "", "-GS:PNamePipeBufferSize:1"}, 'E', 0xA00000, standard},
    };
    Trace trace;
    for (const Case& c : cases) {
        const CommandLineOptions options = ParseCommandLine(c.arguments, trace);
        std::string shown;
        for (const auto& a : c.arguments)
            shown += "[" + a + "]";
        EXPECT_EQ(options.driveLetter, c.driveLetter) << shown;
        EXPECT_EQ(options.pipeBufferSize, c.bufferSize) << shown;
        EXPECT_EQ(options.pipeName, c.pipeName) << shown;
    }
}

} // namespace
} // namespace pontix
