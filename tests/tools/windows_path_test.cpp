#include "tools/windows_path.h"

#include <gtest/gtest.h>

namespace pontix::tools {
namespace {

TEST(WindowsPath, NormalisesSeparatorsRootsAndLetterCase) {
    struct Case {
        const char* given;
        const char* expected; // nullptr: not a path of the other PC
    };
    const Case cases[] = {
        {"C:\\dir\\file", "C:\\dir\\file"},
        {"c:/dir/file", "C:\\dir\\file"},
        {"C:\\dir\\", "C:\\dir"},
        {"C:\\\\dir//sub\\", "C:\\dir\\sub"},
        {"C:", "C:"},
        {"C:\\", "C:"},
        {"d:/", "D:"},
        {"C:name", nullptr},
        {"/home/user", nullptr},
        {"dir\\file", nullptr},
        {"", nullptr},
        {"1:\\x", nullptr},
    };
    for (const Case& c : cases) {
        const auto result = NormaliseWindowsPath(c.given);
        if (c.expected == nullptr)
            EXPECT_FALSE(result) << c.given;
        else
            EXPECT_EQ(result.value_or("<none>"), c.expected) << c.given;
    }
}

TEST(WindowsPath, SplitsAndJoinsAtTheLastSeparator) {
    EXPECT_EQ(SplitParent("C:\\a\\b"), std::make_pair(std::string("C:\\a"), std::string("b")));
    EXPECT_EQ(SplitParent("C:\\b"), std::make_pair(std::string("C:"), std::string("b")));
    EXPECT_FALSE(SplitParent("C:"));
    EXPECT_EQ(JoinWindowsPath("C:", "x"), "C:\\x");
    EXPECT_EQ(JoinWindowsPath("C:\\a", "x"), "C:\\a\\x");
    EXPECT_EQ(JoinWindowsPath("C:\\", "x"), "C:\\x");
}

} // namespace
} // namespace pontix::tools
