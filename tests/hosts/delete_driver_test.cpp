// The delete driver: which host deletes what, the first error, the abort, and the
// confirmations of a real local delete.

#include "copy_tree_fixture.h"
#include "hosts/local_host.h"
#include "hosts/network_access.h"

namespace pontix::test {
namespace {

constexpr std::string_view L = kLocalHostTag;
constexpr std::string_view R = kRemoteHostTag;

TEST_F(CopyTreeFixture, FilesAndFoldersGoWithTheViewsHostAndTheFirstErrorStops) {
    m_log.m_failures["down.DeleteChildTree"] = "Delete \"C:\\b\" fail, reason: busy";
    m_remote.NoteDirection(TransferDirection::Download);
    const std::string error = m_delete.DeleteSelection(
        {Item(R, "C:\\a.txt", false), Item(R, "C:\\b", true), Item(R, "C:\\c.txt", false)},
        m_remote, true);
    EXPECT_EQ(error, "Delete \"C:\\b\" fail, reason: busy");
    EXPECT_EQ(m_log.m_calls, (std::vector<HostCall>{{"down.DeleteOneFile", {"C:\\a.txt"}},
                                                    {"down.DeleteChildTree", {"C:\\b"}}}));
    EXPECT_FALSE(m_ui.ProgressRunning()) << "the remote tree's progress ends with the delete";
}

TEST_F(CopyTreeFixture, AfterAMoveTheRemoteTreeDeletesThisPcsSources) {
    m_clipboard.SetMode("M");
    EXPECT_EQ(m_delete.DeleteSelection({Item(L, "C:\\moved", true)}, m_remote, true), "");
    EXPECT_EQ(m_log.m_calls, (std::vector<HostCall>{{"local.DeleteChildTree", {"C:\\moved"}}}));
}

TEST_F(CopyTreeFixture, APendingCutLeavesTheOtherPcsItemsToTheirOwnHost) {
    // Deleting in the other PC's window while a cut of this PC waits for its paste: the
    // selected items are the other PC's and go there, never this PC's items of that name.
    m_clipboard.SetMode("M");
    m_remote.NoteDirection(TransferDirection::Download);
    EXPECT_EQ(m_delete.DeleteSelection({Item(R, "C:\\x.txt", false)}, m_remote, true), "");
    EXPECT_EQ(m_log.m_calls, (std::vector<HostCall>{{"down.DeleteOneFile", {"C:\\x.txt"}}}));
}

TEST_F(CopyTreeFixture, AnAbortStopsTheDeleteBeforeTheNextItem) {
    m_ui.RequestCancelAfter(0);
    EXPECT_EQ(m_delete.DeleteSelection({Item(L, "C:\\a.txt", false), Item(L, "C:\\b.txt", false)},
                                       m_local, false),
              "User Abort !!");
    EXPECT_TRUE(m_log.m_calls.empty());
}

TEST_F(CopyTreeFixture, ADeleteAsksAboutReadOnlyFilesAndHonoursTheAnswers) {
    PlatformRegistryAccess registry(m_config.path().string());
    HostTexts texts(m_texts, m_shared, m_trace);
    NetworkAccess network(nullptr, m_ui, texts, m_trace);
    CLocalHost local(m_services, registry, network);
    struct Case {
        ConfirmAnswer answer;
        bool kept;
        std::string error;
    };
    const Case cases[] = {
        {ConfirmAnswer::No, true, ""},
        {ConfirmAnswer::Yes, false, ""},
        {ConfirmAnswer::Abort, true,
         "Delete \"C:\\tree\\sub\\locked.txt\" fail, reason: User Abort !!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        std::filesystem::create_directories(Native("tree/sub"));
        std::ofstream(Native("tree/sub/locked.txt")) << "x";
        std::ofstream(Native("tree/free.txt")) << "y";
        std::filesystem::permissions(Native("tree/sub/locked.txt"),
                                     std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        m_ui.ClearRecords();
        m_ui.QueueConfirmAnswer(c.answer);
        EXPECT_EQ(m_delete.DeleteSelection({Item(L, "C:\\tree", true)}, local, false), c.error);
        EXPECT_EQ(std::filesystem::exists(Native("tree/sub/locked.txt")), c.kept);
        EXPECT_EQ(std::filesystem::exists(Native("tree")), c.kept) << "its folders stay with it";
        bool asked = false;
        for (const auto& question : m_ui.Questions())
            asked = asked || question.m_asked == HeadlessInteraction::Asked::Delete;
        EXPECT_TRUE(asked);
        if (std::filesystem::exists(Native("tree/sub/locked.txt")))
            std::filesystem::permissions(Native("tree/sub/locked.txt"),
                                         std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        std::filesystem::remove_all(Native("tree"));
    }
}

} // namespace
} // namespace pontix::test
