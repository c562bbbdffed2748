#include "local_host_fixture.h"
#include "platform/win32_error.h"

#include <gmock/gmock.h>

namespace pontix::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Asked = HeadlessInteraction::Asked;

class LocalDelete : public LocalHostFixture {
protected:
    std::string DeleteTree(const std::string& relative, bool& folderMayGo) {
        const std::string path = Win('C', relative);
        return m_host->DeleteChildTree(path, Wide(path), folderMayGo);
    }
    std::string DeleteOne(const std::string& path, bool& folderMayGo) {
        return m_host->DeleteOneFile(path, Wide(path), folderMayGo);
    }
};

TEST_F(LocalDelete, TreeGoesCompletely) {
    MakeFile('C', "tree/a", 1);
    MakeFile('C', "tree/sub/b", 1);
    std::filesystem::create_directories(Native('C', "tree/sub/empty"));
    bool folderMayGo = true;
    EXPECT_EQ(DeleteTree("tree", folderMayGo), "");
    EXPECT_TRUE(folderMayGo);
    EXPECT_FALSE(Exists('C', "tree"));
    EXPECT_TRUE(m_ui->Questions().empty());
}

TEST_F(LocalDelete, NoForAReadOnlyFileKeepsItAndItsFolderChain) {
    MakeFile('C', "tree/a", 1);
    MakeFile('C', "tree/sub/keep", 1);
    MakeFile('C', "tree/sub/other", 1);
    MakeReadOnly('C', "tree/sub/keep");
    m_ui->QueueConfirmAnswer(ConfirmAnswer::No);
    bool folderMayGo = true;
    EXPECT_EQ(DeleteTree("tree", folderMayGo), "");
    EXPECT_FALSE(folderMayGo);
    EXPECT_FALSE(m_shared.m_allRemoved);
    EXPECT_THAT(Names('C', "tree"), ElementsAre("sub"));
    EXPECT_THAT(Names('C', "tree/sub"), ElementsAre("keep"));
    auto asked = Asked(Asked::Delete);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].m_kind, ConfirmKind::DeleteReadOnly);
    EXPECT_EQ(asked[0].m_text, "keep is read-only file. Are you sure you want to delete it?");
    EXPECT_EQ(asked[0].m_caption, "Confirm Delete File");
}

TEST_F(LocalDelete, AnswersToReadOnlyFiles) {
    const struct {
        const char* name;
        std::vector<ConfirmAnswer> answers;
        std::string result;
        size_t questions;
        bool treeGone;
    } cases[] = {
        {"yes", {ConfirmAnswer::Yes, ConfirmAnswer::Yes}, "", 2, true},
        {"all", {ConfirmAnswer::YesToAll}, "", 1, true},
        {"abort",
         {ConfirmAnswer::Abort},
         "Delete \"C:\\abort\\r1\" fail, reason: User Abort !!",
         1,
         false},
    };
    for (const auto& c : cases) {
        m_shared.ClearConfirmAnswers();
        m_ui->ClearRecords();
        for (const char* file : {"r1", "r2"}) {
            MakeFile('C', std::string(c.name) + "/" + file, 1);
            MakeReadOnly('C', std::string(c.name) + "/" + file);
        }
        for (ConfirmAnswer answer : c.answers)
            m_ui->QueueConfirmAnswer(answer);
        bool folderMayGo = true;
        EXPECT_EQ(DeleteTree(c.name, folderMayGo), c.result) << c.name;
        EXPECT_EQ(Asked(Asked::Delete).size(), c.questions) << c.name;
        EXPECT_EQ(Exists('C', c.name), !c.treeGone) << c.name;
    }
    EXPECT_THAT(Names('C', "abort"), ElementsAre("r1", "r2"));
}

TEST_F(LocalDelete, ProtectedPaths) {
    const struct {
        std::u16string path;
        bool isProtected;
    } cases[] = {
        {u"C:\\", true},
        {u"C:", true},
        {u"d:\\", true},
        {u"C:\\Documents", true},
        {u"C:\\Documents\\", true},
        {u"R:\\etc", true},
        {u"R:\\usr\\", true},
        {u"r:\\VAR", false},
        {u"R:\\var", true},
        {u"R:\\lib", true},
        {u"R:\\lib64", true},
        {u"R:\\proc", true},
        {u"R:\\sys", true},
        {u"R:\\boot", true},
        {u"R:\\bin", true},
        {u"R:\\sbin", true},
        {u"R:\\", true},
        {u"R:\\etc\\x", false},
        {u"R:\\library\\x", false},
        {u"R:\\home", false},
        {u"C:\\Documents\\a", false},
        {u"C:\\documents", false},
        {u"C:\\tree", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_host->IsProtectedPath(c.path), c.isProtected)
            << std::string(c.path.begin(), c.path.end());
    }
}

TEST_F(LocalDelete, RemovingAProtectedItemIsRefused) {
    const std::string busy = platform::SystemErrorText(16);
    bool folderMayGo = true;
    EXPECT_EQ(DeleteOne("R:\\etc", folderMayGo), busy);
    EXPECT_EQ(Asked(Asked::MessageBox).back().m_text, "Delete \"R:\\etc\" fail, reason: " + busy);

    // A documents folder emptied by a tree delete stays itself.
    MakeFile('C', "Documents/letter.txt", 5);
    EXPECT_EQ(DeleteTree("Documents", folderMayGo), busy);
    EXPECT_TRUE(std::filesystem::is_directory(Native('C', "Documents")));
    EXPECT_FALSE(Exists('C', "Documents/letter.txt"));

    EXPECT_EQ(DeleteOne("C:\\", folderMayGo), busy);
}

TEST_F(LocalDelete, LinksAreRemovedNotFollowed) {
    MakeFile('D', "outside/precious", 9);
    MakeFile('C', "tree/file", 1);
    std::filesystem::create_directory_symlink(Native('D', "outside"), Native('C', "tree/link"));
    bool folderMayGo = true;
    EXPECT_EQ(DeleteTree("tree", folderMayGo), "");
    EXPECT_FALSE(Exists('C', "tree"));
    EXPECT_EQ(ReadFile('D', "outside/precious").size(), 9u);
}

TEST_F(LocalDelete, MissingItemsFail) {
    bool folderMayGo = true;
    EXPECT_NE(DeleteOne("C:\\nothing", folderMayGo), "");
    EXPECT_THAT(DeleteTree("nothing", folderMayGo), HasSubstr("Delete \"C:\\nothing\\\" fail"));
}

TEST_F(LocalDelete, AbortStopsTheWalk) {
    MakeFile('C', "tree/a", 1);
    MakeFile('C', "tree/b", 1);
    m_shared.m_abort = true;
    bool folderMayGo = true;
    EXPECT_EQ(DeleteTree("tree", folderMayGo), "User Abort !!");
    EXPECT_THAT(Names('C', "tree"), ElementsAre("a", "b"));
}

} // namespace
} // namespace pontix::test
