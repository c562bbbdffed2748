// The computers of the "NetworkServers" setting: only names of computers come through.
#include "ui/network_servers.h"

#include <gtest/gtest.h>

namespace pontix::ui {
namespace {

TEST(NetworkServers, OnlyComputerNamesComeThrough) {
    struct Case {
        const char* m_text;
        std::vector<std::string> m_servers;
    };
    const Case cases[] = {
        {"", {}},
        {"files", {"files"}},
        {"\\\\files; 127.0.0.1:4455,nas-2", {"files", "127.0.0.1:4455", "nas-2"}},
        {"  a \t\r\n b ;; , c", {"a", "b", "c"}},
        {"files;FILES;\\\\Files", {"files"}},
        {"[::1]:445", {"[::1]:445"}},
        // A share or folder part, a user, an option or a URL is not a computer.
        {"\\\\files\\share;files/x;user@files;files?opt=1;smb://files;\\\\", {}},
        {"\\\\\\files", {}},
        {"h\xc3\xa9te", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNetworkServers(c.m_text), c.m_servers) << c.m_text;
    EXPECT_TRUE(ParseNetworkServers(std::string(256, 'a')).empty()) << "too long for a name";
}

} // namespace
} // namespace pontix::ui
