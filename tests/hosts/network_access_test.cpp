// The network neighbourhood of the local host against a real Samba server that the tests start
// on 127.0.0.1 (an unprivileged port, this user, a scratch folder).

#include "hosts/network_access.h"
#include "local_host_fixture.h"
#include "platform/smb_client.h"
#include "support/samba_server.h"

#include <fstream>

namespace pontix::test {
namespace {

constexpr const char* kWrongPasswordText = "Wrong password or user can not be recognized";

class NetworkNeighbourhood : public LocalHostFixture {
protected:
    static void SetUpTestSuite() { s_server = SambaServer::Start(s_why).release(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        LocalHostFixture::SetUp();
        if (!s_server)
            GTEST_SKIP() << s_why;
        m_client = platform::SmbClient::Open({});
        ASSERT_TRUE(m_client);
        m_smbNetwork =
            std::make_unique<NetworkAccess>(m_client.get(), *m_ui, *m_hostTexts, m_trace);
        m_smbHost = std::make_unique<CLocalHost>(
            HostServices{m_shared, *m_ui, *m_texts, *m_files, m_trace}, *m_registry, *m_smbNetwork);
    }

    static std::string Unc(const std::string& rest = "") {
        return "\\\\" + s_server->Server() + (rest.empty() ? "" : "\\" + rest);
    }
    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> Names(const FileList& list) const {
        std::vector<std::string> names;
        for (const CFileItem& item : list.m_items)
            names.push_back(item.m_name);
        return names;
    }

    static inline SambaServer* s_server = nullptr;
    static inline std::string s_why;
    std::unique_ptr<platform::SmbClient> m_client;
    std::unique_ptr<NetworkAccess> m_smbNetwork;
    std::unique_ptr<CLocalHost> m_smbHost;
};

TEST_F(NetworkNeighbourhood, AServerListsItsDiskSharesOnlyWithOrWithoutLeadingBackslashes) {
    for (const std::string& path : {Unc(), s_server->Server()}) {
        SCOPED_TRACE(path);
        int status = 7;
        const NetList shares = m_smbHost->GetShareFolders(path, status);
        ASSERT_EQ(shares.m_outcome, ListOutcome::Listed);
        EXPECT_EQ(status, 1);
        std::vector<std::pair<std::string, std::string>> got;
        for (const CNetItem& share : shares.m_items)
            got.emplace_back(share.m_name, share.m_comment);
        // The IPC share and the hidden "hidden$" stay out.
        const std::vector<std::pair<std::string, std::string>> want = {{"pub", "Public files"},
                                                                       {"secret", ""}};
        EXPECT_EQ(got, want);
    }
    EXPECT_TRUE(m_ui->Questions().empty());
}

TEST_F(NetworkNeighbourhood, AShareFolderListsLikeALocalFolder) {
    Write(s_server->Pub() / "zeta.txt", "12345");
    Write(s_server->Pub() / "Alpha" / "inner.txt", "x");
    Write(s_server->Pub() / "beta.bin", std::string(3000, 'b'));

    const FileList list = m_smbHost->GetFileList(Unc("pub"), u"", true);
    ASSERT_EQ(list.m_outcome, ListOutcome::Listed);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "beta.bin", "zeta.txt"}));
    EXPECT_TRUE(list.m_items[0].m_isFolder);
    EXPECT_EQ(list.m_items[1].m_size, 3000u);
    EXPECT_EQ(list.m_items[2].m_size, 5u);
    EXPECT_FALSE(list.m_items[2].m_writeTimeText.empty());

    const FileList inner = m_smbHost->GetFileList(Unc("pub\\Alpha") + "\\", u"", true);
    EXPECT_EQ(Names(inner), std::vector<std::string>{"inner.txt"});
}

TEST_F(NetworkNeighbourhood, AProtectedShareRefusesWithoutALogonAndOpensWithOne) {
    Write(s_server->Secret() / "plans.txt", "secret");

    // Nobody answers the question: Cancel, no list and no error message.
    const FileList refused = m_smbHost->GetFileList(Unc("secret"), u"", true);
    EXPECT_EQ(refused.m_outcome, ListOutcome::Failed);
    auto asked = Asked(HeadlessInteraction::Asked::NetworkPassword);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].m_path, Unc("secret"));
    EXPECT_EQ(asked[0].m_text, kWrongPasswordText);
    EXPECT_TRUE(Asked(HeadlessInteraction::Asked::MessageBox).empty());

    m_ui->ClearRecords();
    m_ui->QueueNetworkLogon(s_server->User(), SambaServer::kPassword);
    const FileList opened = m_smbHost->GetFileList(Unc("secret"), u"", true);
    ASSERT_EQ(opened.m_outcome, ListOutcome::Listed);
    EXPECT_EQ(Names(opened), std::vector<std::string>{"plans.txt"});
    EXPECT_EQ(Asked(HeadlessInteraction::Asked::NetworkPassword).size(), 1u);

    // The logon holds for the rest of the run without asking again.
    m_ui->ClearRecords();
    EXPECT_EQ(m_smbHost->GetFileList(Unc("secret"), u"", true).m_outcome, ListOutcome::Listed);
    EXPECT_TRUE(m_ui->Questions().empty());
}

TEST_F(NetworkNeighbourhood, AWrongPasswordAsksAgainKeepingTheTypedUser) {
    m_ui->QueueNetworkLogon(s_server->User(), "not-the-password");
    const FileList refused = m_smbHost->GetFileList(Unc("secret"), u"", true);
    EXPECT_EQ(refused.m_outcome, ListOutcome::Failed);
    const auto asked = Asked(HeadlessInteraction::Asked::NetworkPassword);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].m_text, kWrongPasswordText);
    EXPECT_EQ(asked[1].m_user, s_server->User());

    // A cancelled logon is forgotten: the next listing asks again.
    m_ui->ClearRecords();
    EXPECT_EQ(m_smbHost->GetFileList(Unc("secret"), u"", true).m_outcome, ListOutcome::Failed);
    EXPECT_EQ(Asked(HeadlessInteraction::Asked::NetworkPassword).size(), 1u);
}

TEST_F(NetworkNeighbourhood, AServerThatIsNotThereGivesNoListAndKeepsTheStatus) {
    int status = 7;
    // Nothing listens on port 9 of this machine.
    const NetList none = m_smbHost->GetShareFolders("\\\\127.0.0.1:9", status);
    EXPECT_EQ(none.m_outcome, ListOutcome::Failed);
    EXPECT_TRUE(none.m_items.empty());
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(m_ui->Questions().empty());
}

// Networks today seldom run a browse service (no master browser answers on the loopback
// network of the tests): the neighbourhood is then simply empty, never an error box.
TEST_F(NetworkNeighbourhood, WithoutABrowseServiceTheWorkgroupsAndComputersAreEmptyAndSayNothing) {
    EXPECT_TRUE(m_smbHost->GetServerList().empty());
    EXPECT_TRUE(m_smbHost->GetShareList("", "PONTIXGROUP").empty());
    EXPECT_TRUE(m_ui->Questions().empty());
}

using NetworkWithoutLibrary = LocalHostFixture;

TEST_F(NetworkWithoutLibrary, EveryListingIsEmptyAndSaysNothing) {
    EXPECT_FALSE(platform::SmbClient::Open({"libpontix-no-such-library.so.0", 1000}));
    EXPECT_TRUE(m_host->GetServerList().empty());
    EXPECT_TRUE(m_host->GetShareList("", "GROUP").empty());
    int status = 7;
    EXPECT_TRUE(m_host->GetShareFolders("\\\\server", status).m_items.empty());
    EXPECT_EQ(m_host->GetFileList("\\\\server\\share", u"", true).m_outcome, ListOutcome::Failed);
    EXPECT_EQ(m_network->ConnectWithLogon("\\\\server\\share"), 0);
    EXPECT_TRUE(m_ui->Questions().empty());
}

} // namespace
} // namespace pontix::test
