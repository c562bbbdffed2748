#pragma once

#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "scoped_env.h"

#include <optional>
#include <string>

// A second, real process for the tests that need one: this test binary runs again with a
// filter for one child test, which learns its role and its folder from the environment and
// skips itself when run on its own.
namespace pontix::test {

inline constexpr const char* kChildRoleVariable = "PONTIX_TEST_CHILD_ROLE";
inline constexpr const char* kChildFolderVariable = "PONTIX_TEST_CHILD_FOLDER";

// Starts "<this binary> --gtest_filter=<test>" with the role and folder in its environment.
inline std::optional<platform::Process>
StartChildTest(const std::string& test, const std::string& role, const std::string& folder) {
    ScopedEnv roleVariable(kChildRoleVariable, role);
    ScopedEnv folderVariable(kChildFolderVariable, folder);
    return platform::Process::Start({platform::ProgramPath(), "--gtest_filter=" + test});
}

// The folder of a child test started in this role; nothing in any other run.
inline std::optional<std::string> ChildFolderFor(const std::string& role) {
    if (platform::GetEnv(kChildRoleVariable) != role)
        return std::nullopt;
    return platform::GetEnv(kChildFolderVariable);
}

} // namespace pontix::test
