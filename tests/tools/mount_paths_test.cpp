#include "tools/mount_command.h"
#include "tools/mount_paths.h"

#include <gtest/gtest.h>

namespace pontix::tools {
namespace {

TEST(MountPaths, MountPathsBecomePathsOfTheOtherPc) {
    using Kind = MountPath::Kind;
    struct Case {
        const char* given;
        bool valid;
        Kind kind;
        const char* remote;
    };
    const Case cases[] = {
        {"/", true, Kind::Root, ""},
        {"/C", true, Kind::Drive, "C:"},
        {"/C/dir/name.txt", true, Kind::Item, "C:\\dir\\name.txt"},
        {"/Z/Grüße", true, Kind::Item, "Z:\\Grüße"},
        // A '\' in a name here is U+F05C there, never a separator.
        {"/C/a\\b", true, Kind::Item,
         "C:\\a\xEF\x81\x9C"
         "b"},
        {"/c/dir", false, Kind::Root, ""},
        {"/CD/dir", false, Kind::Root, ""},
        {"/1", false, Kind::Root, ""},
        {"/C/dir/", false, Kind::Root, ""},
        {"/C//dir", false, Kind::Root, ""},
        {"C/dir", false, Kind::Root, ""},
        {"", false, Kind::Root, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseMountPath(c.given);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.given;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->kind, c.kind) << c.given;
        EXPECT_EQ(parsed->remote, c.remote) << c.given;
    }
}

TEST(MountPaths, ListedNamesShowTheirBackslashAgainAndFoldersHoldTheirItems) {
    EXPECT_EQ(MountNameOfRemote("a\xEF\x81\x9C"
                                "b\xEF\x81\x9C"),
              "a\\b\\");
    EXPECT_EQ(MountNameOfRemote("日本.txt"), "日本.txt");
    EXPECT_EQ(RemoteParent("C:\\a\\b"), "C:\\a");
    EXPECT_EQ(RemoteParent("C:\\b"), "C:");
    EXPECT_EQ(RemoteParent("C:"), "");
    EXPECT_EQ(RemoteLeaf("C:\\a\\b"), "b");
    EXPECT_TRUE(IsBelowRemote("C:\\a\\b", "C:\\a"));
    EXPECT_TRUE(IsBelowRemote("C:\\a\\b\\c", "C:\\a"));
    EXPECT_FALSE(IsBelowRemote("C:\\a", "C:\\a"));
    EXPECT_FALSE(IsBelowRemote("C:\\ab", "C:\\a"));
}

TEST(MountPaths, CacheLimitsTakeBinaryUnits) {
    struct Case {
        const char* given;
        std::optional<uint64_t> expected;
    };
    const Case cases[] = {
        {"1024", 1024},
        {"64K", 64 * 1024},
        {"512m", 512ull * 1024 * 1024},
        {"2G", 2ull * 1024 * 1024 * 1024},
        {"", std::nullopt},
        {"G", std::nullopt},
        {"1.5G", std::nullopt},
        {"-1", std::nullopt},
        {"99999999999999999999G", std::nullopt},
        {"17179869184G", std::nullopt}, // 2^64 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseByteSize(c.given), c.expected) << c.given;
}

} // namespace
} // namespace pontix::tools
