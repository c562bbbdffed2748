#include "platform/environment.h"
#include "platform/process.h"
#include "platform/win32_error.h"
#include "scoped_env.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace pontix::platform {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Process, ArgumentsArriveAsSeparateWordsWithoutAShell) {
    test::ScratchDir dir("proc");
    const std::string out = (dir / "out.txt").string();
    // If a shell saw the argument, the command substitution would create "pwned".
    auto process = Process::Start({"/bin/sh", "-c", "printf '%s|' \"$@\" > out.txt", "sh",
                                   "two words", "$(touch pwned)", ";", "\xC3\xA9"},
                                  dir.path().string());
    ASSERT_TRUE(process);
    ASSERT_TRUE(process->Wait(0xFFFFFFFF));
    EXPECT_EQ(process->ExitCode(), 0);
    EXPECT_EQ(ReadAll(out), "two words|$(touch pwned)|;|\xC3\xA9|");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(Process, ExitCodesTimeOutsAndKill) {
    auto failing = Process::Start({"false"});
    ASSERT_TRUE(failing);
    ASSERT_TRUE(failing->Wait(0xFFFFFFFF));
    EXPECT_EQ(failing->ExitCode(), 1);

    auto sleeper = Process::Start({"sleep", "30"});
    ASSERT_TRUE(sleeper);
    EXPECT_FALSE(sleeper->Wait(5));
    EXPECT_EQ(LastError(), win32::kWaitTimeout);
    EXPECT_FALSE(sleeper->ExitCode());
    EXPECT_TRUE(sleeper->Kill());
    ASSERT_TRUE(sleeper->Wait(0xFFFFFFFF));
    EXPECT_EQ(sleeper->ExitCode(), 128 + 9);
}

TEST(Process, StartFailuresCarryTheirCodes) {
    test::ScratchDir dir("proc");
    EXPECT_FALSE(Process::Start({}));
    EXPECT_EQ(LastError(), win32::kInvalidParameter);
    EXPECT_FALSE(Process::Start({(dir / "missing").string()}));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    EXPECT_FALSE(Process::Start({"pontix-no-such-program-anywhere"}));
    EXPECT_EQ(LastError(), win32::kFileNotFound);
    // A folder cannot be run, not even by root.
    EXPECT_FALSE(Process::Start({dir.path().string()}));
    EXPECT_EQ(LastError(), win32::kAccessDenied);
}

TEST(Process, OpenDocumentRunsXdgOpenWithTheTarget) {
    test::ScratchDir dir("xdg");
    const auto script = dir / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir / "opened").string()
                          << ".tmp\" && mv \"" << (dir / "opened").string() << ".tmp\" \""
                          << (dir / "opened").string() << "\"\n";
    std::filesystem::permissions(
        script, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    test::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
    ASSERT_TRUE(OpenDocument("/srv/data/My Report.pdf"));
    for (int i = 0; i < 2000 && !std::filesystem::exists(dir / "opened"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ReadAll(dir / "opened"), "/srv/data/My Report.pdf");
    EXPECT_FALSE(OpenDocument("--help"));
    EXPECT_EQ(LastError(), win32::kInvalidParameter);
}

TEST(Process, RunForOutputGivesStdoutOfASuccessfulRunOnly) {
    EXPECT_EQ(RunForOutput({"printf", "%s|", "a b", "$HOME"}, 5000), "a b|$HOME|");
    // Capped output is still a success; the rest is drained so the child can end.
    EXPECT_EQ(RunForOutput({"head", "-c", "100000", "/dev/zero"}, 5000, 10), std::string(10, '\0'));
    EXPECT_FALSE(RunForOutput({"false"}, 5000));
    EXPECT_FALSE(RunForOutput({"no-such-program-here"}, 5000));
    EXPECT_FALSE(RunForOutput({"sleep", "5"}, 100));
    EXPECT_EQ(LastError(), win32::kWaitTimeout);
}

} // namespace
} // namespace pontix::platform
