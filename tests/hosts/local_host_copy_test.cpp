#include "local_host_fixture.h"

#include <gmock/gmock.h>

namespace pontix::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Asked = HeadlessInteraction::Asked;

class LocalCopy : public LocalHostFixture {
protected:
    void SetUp() override {
        LocalHostFixture::SetUp();
        m_host->Context().Set("C:\\src", "D:\\dst");
        std::filesystem::create_directories(Native('D', "dst"));
    }
    std::string Copy(const std::string& relative, bool move = false) {
        const std::string path = Win('C', "src/" + relative);
        return m_host->CopyOneFile(path, Wide(path), move);
    }
};

TEST_F(LocalCopy, CopiesContentTimesAndAttributesWithoutLeftovers) {
    const auto bytes = MakeFile('C', "src/big.bin", 2 * CLocalHost::kCopyBlockBytes + 17);
    const auto old = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    std::filesystem::last_write_time(Native('C', "src/big.bin"), old);
    MakeFile('C', "src/empty", 0);
    MakeReadOnly('C', "src/empty");

    EXPECT_EQ(Copy("big.bin"), "");
    EXPECT_EQ(Copy("empty"), "");
    EXPECT_EQ(ReadFile('D', "dst/big.bin"), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(Native('D', "dst/big.bin")), old);
    EXPECT_EQ(std::filesystem::file_size(Native('D', "dst/empty")), 0u);
    EXPECT_EQ(m_files->GetAttributes("D:\\dst\\empty") & platform::attr::kReadOnly,
              platform::attr::kReadOnly);
    EXPECT_THAT(Names('D', "dst"), ElementsAre("big.bin", "empty"));
    EXPECT_TRUE(m_ui->Questions().empty());
}

// A copy into a folder removes the staging files that copies cut off long ago left there,
// and only those: not a fresh one, not a user's file of a similar name.
TEST_F(LocalCopy, StaleStagingFilesInTheTargetFolderGo) {
    MakeFile('C', "src/f.txt", 100);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name : {".f.txt.0123ABCD.pxpart", ".f.txt.0123abcd.pxpart", ".f.pxpart"}) {
        MakeFile('D', std::string("dst/") + name, 10);
        std::filesystem::last_write_time(Native('D', std::string("dst/") + name), old);
    }
    MakeFile('D', "dst/.f.txt.99999999.pxpart", 10);
    EXPECT_EQ(Copy("f.txt"), "");
    EXPECT_THAT(Names('D', "dst"), ElementsAre(".f.pxpart", ".f.txt.0123abcd.pxpart",
                                               ".f.txt.99999999.pxpart", "f.txt"));
}

TEST_F(LocalCopy, ReplacingALargerFileLeavesExactlyTheSmallerOne) {
    MakeFile('D', "dst/f.bin", 3 * CLocalHost::kCopyBlockBytes, 7);
    const auto smaller = MakeFile('C', "src/f.bin", 1000, 8);
    m_ui->QueueConfirmAnswer(ConfirmAnswer::Yes);
    EXPECT_EQ(Copy("f.bin"), "");
    EXPECT_EQ(ReadFile('D', "dst/f.bin"), smaller);
    EXPECT_THAT(Names('D', "dst"), ElementsAre("f.bin"));
}

TEST_F(LocalCopy, ReplaceQuestionShowsBothFiles) {
    MakeFile('D', "dst/f.txt", 3000);
    MakeFile('C', "src/f.txt", 2048);
    EXPECT_EQ(Copy("f.txt"), "");
    auto asked = Asked(Asked::Replace);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].m_kind, ConfirmKind::ReplaceExisting);
    EXPECT_EQ(asked[0].m_path, "D:\\dst\\f.txt");
    EXPECT_THAT(asked[0].m_text, HasSubstr("There is already a file called \"f.txt\" existed"));
    EXPECT_THAT(asked[0].m_text, HasSubstr("Size: 3 KB Last write time: "));
    EXPECT_THAT(asked[0].m_text, HasSubstr("With this file?\r\nSize: 2 KB Last write time: "));
}

TEST_F(LocalCopy, ConfirmationAnswersDecideEachReplace) {
    const struct {
        const char* name;
        ConfirmAnswer answer;
        bool replaced;
        bool aborted;
    } cases[] = {
        {"yes", ConfirmAnswer::Yes, true, false},
        {"no", ConfirmAnswer::No, false, false},
        {"all", ConfirmAnswer::YesToAll, true, false},
        {"abort", ConfirmAnswer::Abort, false, true},
    };
    for (const auto& c : cases) {
        m_shared.ClearConfirmAnswers();
        const auto old = MakeFile('D', std::string("dst/") + c.name, 100, 1);
        const auto fresh = MakeFile('C', std::string("src/") + c.name, 200, 2);
        m_ui->QueueConfirmAnswer(c.answer);
        const std::string result = Copy(c.name);
        EXPECT_EQ(result, c.aborted ? "User Abort !!" : "") << c.name;
        EXPECT_EQ(ReadFile('D', std::string("dst/") + c.name), c.replaced ? fresh : old) << c.name;
    }
    EXPECT_THAT(Names('D', "dst"), ElementsAre("abort", "all", "no", "yes"));
}

TEST_F(LocalCopy, YesToAllAsksOnceForTheWholeTransfer) {
    for (const char* name : {"a", "b", "c"}) {
        MakeFile('D', std::string("dst/tree/") + name, 10, 1);
        MakeFile('C', std::string("src/tree/") + name, 20, 2);
    }
    m_ui->QueueConfirmAnswer(ConfirmAnswer::YesToAll);
    EXPECT_EQ(m_host->CopyChildTree("C:\\src\\tree", u"C:\\src\\tree", false, false), "");
    EXPECT_EQ(Asked(Asked::Replace).size(), 1u);
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(ReadFile('D', std::string("dst/tree/") + name).size(), 20u);
}

TEST_F(LocalCopy, ReadOnlyTargetAsksItsOwnQuestion) {
    MakeFile('D', "dst/ro", 10, 1);
    MakeReadOnly('D', "dst/ro");
    const auto fresh = MakeFile('C', "src/ro", 30, 2);
    m_ui->QueueConfirmAnswer(ConfirmAnswer::Yes);
    EXPECT_EQ(Copy("ro"), "");
    auto asked = Asked(Asked::Replace);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].m_kind, ConfirmKind::ReplaceReadOnly);
    EXPECT_EQ(asked[0].m_text, "ro is read only file. Are you sure you want to replace it?");
    EXPECT_EQ(ReadFile('D', "dst/ro"), fresh);
}

TEST_F(LocalCopy, AbortDuringACopyLeavesNoPartialTarget) {
    const std::string name = "huge.bin";
    MakeFile('C', "src/" + name, 3 * CLocalHost::kCopyBlockBytes);
    const auto kept = MakeFile('D', "dst/old.bin", 40, 4);
    MakeFile('C', "src/old.bin", 3 * CLocalHost::kCopyBlockBytes, 5);

    const struct {
        std::string name;
        std::vector<char> before; // empty: no target before
    } cases[] = {{name, {}}, {"old.bin", kept}};
    for (const auto& c : cases) {
        m_shared.m_abort = false;
        m_shared.ClearConfirmAnswers();
        m_ui->QueueConfirmAnswer(ConfirmAnswer::Yes);
        m_ui->RequestCancelAfter(1); // the second block's check
        EXPECT_EQ(Copy(c.name), "User Abort !!") << c.name;
        if (c.before.empty())
            EXPECT_FALSE(Exists('D', "dst/" + c.name));
        else
            EXPECT_EQ(ReadFile('D', "dst/" + c.name), c.before);
    }
    EXPECT_THAT(Names('D', "dst"), ElementsAre("old.bin"));
    // The failure was shown once, and the abort flag stays for the walks above to see.
    EXPECT_THAT(Asked(Asked::MessageBox).back().m_text, HasSubstr("Reason: User Abort !!"));
    EXPECT_TRUE(m_shared.m_abort);
}

TEST_F(LocalCopy, TreeCopyAndMove) {
    const auto a = MakeFile('C', "src/tree/a.txt", 10, 1);
    const auto b = MakeFile('C', "src/tree/sub/b.txt", 20, 2);
    std::filesystem::create_directories(Native('C', "src/tree/emptydir"));
    const auto u = MakeFile('C', "src/tree/\xc3\xa9t\xc3\xa9.txt", 30, 3);

    EXPECT_EQ(m_host->CopyChildTree("C:\\src\\tree\\", u"C:\\src\\tree\\", false, false), "");
    EXPECT_EQ(ReadFile('D', "dst/tree/a.txt"), a);
    EXPECT_EQ(ReadFile('D', "dst/tree/sub/b.txt"), b);
    EXPECT_EQ(ReadFile('D', "dst/tree/\xc3\xa9t\xc3\xa9.txt"), u);
    EXPECT_TRUE(std::filesystem::is_directory(Native('D', "dst/tree/emptydir")));
    EXPECT_TRUE(Exists('C', "src/tree/a.txt"));

    m_host->Context().Set("C:\\src", "D:\\moved");
    std::filesystem::create_directories(Native('D', "moved"));
    EXPECT_EQ(m_host->CopyChildTree("C:\\src\\tree", u"C:\\src\\tree", true, false), "");
    EXPECT_EQ(ReadFile('D', "moved/tree/sub/b.txt"), b);
    // The walk empties the source; the folder itself is the caller's to remove.
    EXPECT_TRUE(Names('C', "src/tree").empty());
}

TEST_F(LocalCopy, MoveKeepsTheSourceWhenTheCopyFails) {
    const auto bytes = MakeFile('C', "src/keep.bin", 100);
    m_host->Context().Set("C:\\src", "D:\\missing\\folder");
    EXPECT_NE(Copy("keep.bin", true), "");
    EXPECT_EQ(ReadFile('C', "src/keep.bin"), bytes);
    auto boxes = Asked(Asked::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].m_text, HasSubstr("Copy to \"D:\\missing\\folder\\keep.bin\" fail! "));
}

TEST_F(LocalCopy, MissingSourceAndPathsOutsideTheContextFail) {
    EXPECT_NE(Copy("nothing-here"), "");
    EXPECT_NE(m_host->CopyOneFile("C:\\elsewhere\\f", u"C:\\elsewhere\\f", false), "");
    EXPECT_TRUE(Names('D', "dst").empty());
}

TEST_F(LocalCopy, MakeDirectoryAndRename) {
    EXPECT_EQ(m_host->MakeDirectory("C:\\new\\\\", u""), "");
    EXPECT_TRUE(std::filesystem::is_directory(Native('C', "new")));
    EXPECT_EQ(m_host->MakeDirectory("C:\\new", u""), "Directory is existed!");
    EXPECT_NE(m_host->MakeDirectory("C:\\no\\parent", u""), "");
    auto boxes = Asked(Asked::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].m_text,
              "Make directory \"new\" with error! \r\nReason: Directory is existed!");
    EXPECT_EQ(boxes[0].m_flags, message_box::kIconStop);

    MakeFile('C', "one", 1);
    MakeFile('C', "two", 2);
    EXPECT_EQ(m_host->Rename("C:\\one", "C:\\two"), "Target name is existed!");
    EXPECT_EQ(Asked(Asked::MessageBox).back().m_text,
              "Rename \"one\" to \"two\" with error! \r\nReason: Target name is existed!");
    EXPECT_EQ(ReadFile('C', "two").size(), 2u);
    EXPECT_EQ(m_host->Rename("C:\\one", "C:\\three"), "");
    EXPECT_FALSE(Exists('C', "one"));
    EXPECT_TRUE(Exists('C', "three"));
}

} // namespace
} // namespace pontix::test
