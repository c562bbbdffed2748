#include "pipe/pipe_control.h"
#include "pipe/pipe_name.h"
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <string>

namespace pontix {
namespace {

TEST(PipeName, OnlyLocalPlainNamesArePipes) {
    struct Case {
        const char* name;
        const char* base; // nullptr: not a pipe name
    };
    const Case cases[] = {
        {"\\\\.\\pipe\\ZEV_RAVedozIzez", "ZEV_RAVedozIzez"},
        {"\\\\.\\PIPE\\Mixed", "Mixed"},
        {"\\\\server\\pipe\\remote", nullptr},
        {"ZEV_RAVedozIzez", nullptr},
        {"\\\\.\\pipe\\", nullptr},
        {"\\\\.\\pipe\\..", nullptr},
        {"\\\\.\\pipe\\.", nullptr},
        {"\\\\.\\pipe\\a/../../etc", nullptr},
        {"\\\\.\\pipe\\sub\\name", nullptr},
    };
    for (const auto& c : cases) {
        const auto base = PipeBaseName(c.name);
        if (c.base == nullptr)
            EXPECT_FALSE(base) << c.name;
        else
            EXPECT_EQ(base.value_or("<none>"), c.base) << c.name;
    }
    EXPECT_FALSE(PipeBaseName(std::string("\\\\.\\pipe\\a\0b", 12)));
    EXPECT_EQ(FullPipeName("Name"), "\\\\.\\pipe\\Name");
    EXPECT_EQ(FullPipeName("\\\\.\\pipe\\Name"), "\\\\.\\pipe\\Name");
}

TEST(PipeName, SocketLivesInThePipeFolderOfTheRuntimeFolder) {
    const auto runtime = platform::GetNonEmptyEnv("PONTIX_RUNTIME_DIR");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(PipeSocketPath("\\\\.\\pipe\\Svc").value_or(""), *runtime + "/pipe/Svc");
    EXPECT_FALSE(PipeSocketPath("\\\\.\\pipe\\.."));
}

TEST(PipeControl, RecognisesTheTwoCommandsExactly) {
    struct Case {
        const char* text;
        PipeControlCommand command;
    };
    const Case cases[] = {
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Iterminate_Listen_Thread</NP_Cmd></ZEVMSG>",
         PipeControlCommand::TerminateListen},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_ResetPipeParams</NP_Cmd></ZEVMSG>",
         PipeControlCommand::ResetPipeParams},
        {"<ZEVMSG><NP_Cmd>np_cmd_resetpipeparams</NP_Cmd></ZEVMSG>", PipeControlCommand::None},
        {"<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_Heartbeat</NP_Cmd></ZEVMSG>", PipeControlCommand::None},
        // Without "<ZEVMSG>" a text is never a pipe-control command.
        {"<NP_Cmd>NP_Cmd_Iterminate_Listen_Thread</NP_Cmd>", PipeControlCommand::None},
        {"", PipeControlCommand::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePipeControl(c.text).command, c.command) << c.text;
}

TEST(PipeControl, ResetValuesAreCheckedBeforeUse) {
    struct Case {
        const char* tags;
        bool valid;
        const char* name;
        uint32_t input, output;
    };
    const Case cases[] = {
        {"<T7>4096</T7>", true, "", 0, 4096},
        {"<T5>\\\\.\\pipe\\Other</T5><T6>100</T6><T7>200</T7>", true, "\\\\.\\pipe\\Other", 100,
         200},
        {"<T5>\\\\.\\pipe\\..</T5>", false, "\\\\.\\pipe\\..", 0, 0},
        {"<T5>/tmp/elsewhere</T5>", false, "/tmp/elsewhere", 0, 0},
        {"<T6>-1</T6>", false, "", 0, 0},
        {"<T6>2147483648</T6>", false, "", 0, 0},
        {"<T7>12ab</T7>", false, "", 0, 0},
    };
    for (const auto& c : cases) {
        const std::string text =
            std::string("<ZEVMSG><NP_Cmd>NP_Cmd_ResetPipeParams</NP_Cmd>") + c.tags + "</ZEVMSG>";
        const PipeControlRequest request = ParsePipeControl(text);
        EXPECT_EQ(request.valid, c.valid) << c.tags;
        if (c.valid) {
            EXPECT_EQ(request.pipeName, c.name) << c.tags;
            EXPECT_EQ(request.inputSize, c.input) << c.tags;
            EXPECT_EQ(request.outputSize, c.output) << c.tags;
        }
    }
}

} // namespace
} // namespace pontix
