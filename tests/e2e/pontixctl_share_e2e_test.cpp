// pontixctl with a network share as its local side: two pontix programs on the ports of
// pontix-bridge, a real Samba server on 127.0.0.1, and the logon to its protected share
// answered on pontixctl's standard input.
#include "platform/text_encoding.h"
#include "program_pair.h"
#include "support/samba_server.h"
#include "tree_image.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

class ShareCtlEndToEnd : public ProgramPairTest {
protected:
    ShareCtlEndToEnd() : ProgramPairTest("pontixctl-share-e2e") {}

    void SetUp() override {
        std::string why;
        m_server = SambaServer::Start(why);
        if (!m_server)
            GTEST_SKIP() << "no Samba server for the share tests: " << why;
        // Every trace switch on: what a logon carries must not show up in any of them.
        m_pcA.WriteRegistry("\"ShowDebugStringPX2\"=\"Y\"\n\"ShowDebugStringPXDLL\"=\"Y\"\n");
        ProgramPairTest::SetUp();
    }

    // "//127.0.0.1:PORT/share".
    std::string Share(const std::string& name) const {
        return "//" + m_server->Server() + "/" + name;
    }
    fs::path InputFile(const std::string& content) {
        const fs::path file = m_dir.path() / ("input-" + std::to_string(m_inputs++));
        WriteFile(file, content);
        return file;
    }

    std::unique_ptr<SambaServer> m_server;
    int m_inputs = 0;
};

TEST_F(ShareCtlEndToEnd, FilesAndFoldersGoBetweenAShareAndTheOtherPc) {
    WriteFile(m_pcB.c / "report.bin", Pattern(3 * 1024 * 1024 + 5, 7));
    std::string said;
    ASSERT_EQ(CtlStatus({"get", "--quiet", "C:\\report.bin", Share("pub")}, &said), 0) << said;
    EXPECT_EQ(Sha256Of(m_server->Pub() / "report.bin"), Sha256Of(m_pcB.c / "report.bin"));

    WriteFile(m_server->Pub() / "dir" / "up.bin", Pattern(700000, 8));
    WriteFile(m_server->Pub() / "dir" / "sub" / "deep.txt", "deep");
    ASSERT_EQ(
        CtlStatus({"put", "--quiet", "smb://" + m_server->Server() + "/pub/dir/up.bin", "C:\\"},
                  &said),
        0)
        << said;
    EXPECT_EQ(Sha256Of(m_pcB.c / "up.bin"), Sha256Of(m_server->Pub() / "dir" / "up.bin"));

    // A folder of the share, with everything in it.
    ASSERT_EQ(CtlStatus({"mkdir", "C:\\in"}, &said), 0) << said;
    ASSERT_EQ(CtlStatus({"put", "--quiet", Share("pub") + "/dir", "C:\\in"}, &said), 0) << said;
    EXPECT_EQ(TreeContents(m_pcB.c / "in" / "dir"), TreeContents(m_server->Pub() / "dir"));
}

// The protected share as the target: the logon is asked before anything is written.
TEST_F(ShareCtlEndToEnd, AGetIntoTheProtectedShareAsksForTheLogon) {
    WriteFile(m_pcB.c / "plans.bin", Pattern(300000, 11));
    const std::string input = m_server->User() + "\n" + SambaServer::kPassword + "\n";
    CtlProcess get =
        CtlOn(m_pcA, {"get", "--quiet", "C:\\plans.bin", Share("secret")}, InputFile(input));
    ASSERT_EQ(get.Finish(), 0) << get.Out() << get.Err();
    EXPECT_NE(get.Err().find("User name for \\\\" + m_server->Server() + "\\secret: "),
              std::string::npos)
        << get.Err();
    EXPECT_EQ(Sha256Of(m_server->Secret() / "plans.bin"), Sha256Of(m_pcB.c / "plans.bin"));
}

TEST_F(ShareCtlEndToEnd, MalformedSharesAreUsageErrors) {
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    const Case cases[] = {
        {{"put", "//", "C:\\"}, "no server"},
        {{"put", "//server", "C:\\"}, "no share"},
        {{"get", "C:\\x", "smb://user@server/pub"}, "no user name in the address"},
        {{"get", "C:\\x", "//server:99999/pub"}, "not a server name"},
    };
    std::string said;
    for (const Case& c : cases) {
        EXPECT_EQ(CtlStatus(c.words, &said), 2) << c.words[1];
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// How the logon to the protected share is answered on pontixctl's standard input.
struct LogonCase {
    const char* name;
    std::string input; // "USER" stands for the server's user, "PASSWORD" for its password
    int status;
    size_t questions; // how often the user name is asked
    size_t passwords; // how often the password is asked
};

void PrintTo(const LogonCase& c, std::ostream* out) {
    *out << c.name;
}

class ShareLogon : public ShareCtlEndToEnd, public ::testing::WithParamInterface<LogonCase> {};

std::string Filled(std::string text, const std::string& user) {
    for (size_t at; (at = text.find("USER")) != std::string::npos;)
        text.replace(at, 4, user);
    for (size_t at; (at = text.find("PASSWORD")) != std::string::npos;)
        text.replace(at, 8, SambaServer::kPassword);
    return text;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++found;
    return found;
}

TEST_P(ShareLogon, APutFromTheProtectedShareAsksForTheLogon) {
    const LogonCase& c = GetParam();
    WriteFile(m_server->Secret() / "plans.bin", Pattern(200000, 9));
    CtlProcess put = CtlOn(m_pcA, {"put", "--quiet", Share("secret") + "/plans.bin", "C:\\"},
                           InputFile(Filled(c.input, m_server->User())));
    const int status = put.Finish();
    const std::string err = put.Err();
    EXPECT_EQ(status, c.status) << put.Out() << err;
    const std::string place = "\\\\" + m_server->Server() + "\\secret";
    EXPECT_EQ(Count(err, "User name for " + place + ": "), c.questions) << err;
    EXPECT_EQ(Count(err, "Password: "), c.passwords) << err;
    if (c.status == 0) {
        EXPECT_EQ(Sha256Of(m_pcB.c / "plans.bin"), Sha256Of(m_server->Secret() / "plans.bin"));
    } else {
        EXPECT_FALSE(fs::exists(m_pcB.c / "plans.bin"));
        EXPECT_NE(err.find("pontix: "), std::string::npos) << "pontix's reason is shown: " << err;
    }

    // Neither the password nor a wrong one, in any form, is traced or shown.
    const std::string trace = ReadAll(m_pcA.trace);
    ASSERT_NE(trace.find("NP_Cmd_Local_To_Remote_Async"), std::string::npos)
        << "the pipe service traced nothing";
    for (const char* text : {SambaServer::kPassword, "wr0ng-Pw"}) {
        const std::string secret = text;
        const std::string hex = platform::HexFromUtf16(platform::Utf16FromAnsi(secret));
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
        EXPECT_EQ(trace.find(hex), std::string::npos) << secret;
        EXPECT_EQ((put.Out() + err).find(secret), std::string::npos) << secret;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ShareLogon,
    ::testing::Values(LogonCase{"UserAndPassword", "USER\nPASSWORD\n", 0, 1, 1},
                      LogonCase{"NothingToRead", "", 1, 1, 0},
                      LogonCase{"WrongThenRight", "USER\nwr0ng-Pw\nUSER\nPASSWORD\n", 0, 2, 2},
                      LogonCase{"WrongThenNothing", "USER\nwr0ng-Pw\n", 1, 2, 1}),
    [](const ::testing::TestParamInfo<LogonCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pontix::test
