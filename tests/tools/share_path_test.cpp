#include "tools/share_path.h"

#include <gtest/gtest.h>

namespace pontix::tools {
namespace {

TEST(SharePath, WellFormedSharesTakeTheirWindowsForm) {
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"//server/share", "\\\\server\\share"},
        {"//server/share/", "\\\\server\\share"},
        {"//server/share/dir/file.txt", "\\\\server\\share\\dir\\file.txt"},
        {"//server//share///dir", "\\\\server\\share\\dir"},
        {"//127.0.0.1:4450/pub/in", "\\\\127.0.0.1:4450\\pub\\in"},
        {"smb://server/share/dir", "\\\\server\\share\\dir"},
        {"SMB://file-srv.lan_1/pub", "\\\\file-srv.lan_1\\pub"},
        {"smb://server/my%20share/a%25b", "\\\\server\\my share\\a%b"},
        // Only the address form has escapes.
        {"//server/100%/x", "\\\\server\\100%\\x"},
        {"//server/Grüße/日本", "\\\\server\\Grüße\\日本"},
        {"//server/share/name with spaces", "\\\\server\\share\\name with spaces"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NamesShare(c.given)) << c.given;
        std::string error;
        const auto windows = ShareToWindows(c.given, error);
        ASSERT_TRUE(windows) << c.given << ": " << error;
        EXPECT_EQ(*windows, c.expected) << c.given;
    }
}

TEST(SharePath, MalformedSharesAreRefusedWithTheReason) {
    struct Case {
        const char* given;
        const char* says;
    };
    const Case cases[] = {
        {"//", "no server"},
        {"smb://", "no server"},
        {"///share", "no server"},
        {"//server", "no share after the server"},
        {"smb://server/", "no share after the server"},
        {"//user@server/share", "no user name in the address"},
        {"smb://user:pw@server/share", "no user name in the address"},
        {"//server:0/share", "not a server name"},
        {"//server:65536/share", "not a server name"},
        {"//server:/share", "not a server name"},
        {"//server:44a/share", "not a server name"},
        {"//ser ver/share", "not a server name"},
        {"//../share", "not a server name"},
        {"//:445/share", "not a server name"},
        {"//server/share/../other", "cannot be a name in a share"},
        {"//server/share/./x", "cannot be a name in a share"},
        {"//server/sh:are", "cannot be a name in a share"},
        {"//server/share/a\\b", "cannot be a name in a share"},
        {"//server/share/a*", "cannot be a name in a share"},
        {"//server/share/a\tb", "cannot be a name in a share"},
        {"smb://server/share/a%2Fb", "cannot be a name in a share"},
        {"smb://server/share/a%2", "a broken %-escape"},
        {"smb://server/share/a%zz", "a broken %-escape"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NamesShare(c.given)) << c.given;
        std::string error;
        EXPECT_FALSE(ShareToWindows(c.given, error)) << c.given;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.given << ": " << error;
        EXPECT_EQ(error.rfind(c.given, 0), 0u) << "the error names the word: " << error;
    }
}

TEST(SharePath, LocalPathsAreNoShares) {
    for (const char* word :
         {"/home/user", "dir/file", "", "/", "C:\\x", "smb:/server/share", "smbx://server/share"}) {
        EXPECT_FALSE(NamesShare(word)) << word;
        std::string error;
        EXPECT_FALSE(ShareToWindows(word, error)) << word;
        EXPECT_FALSE(error.empty()) << word;
    }
}

} // namespace
} // namespace pontix::tools
