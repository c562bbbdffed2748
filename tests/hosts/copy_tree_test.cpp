// The copy driver: its refusals, and which host operations it runs, with which copy context,
// for each pair of source and target host.

#include "copy_tree_fixture.h"
#include "hosts/host_texts.h"
#include "platform/win32_error.h"

namespace pontix::test {
namespace {

constexpr std::string_view L = kLocalHostTag;
constexpr std::string_view R = kRemoteHostTag;

struct RefusalCase {
    const char* name;
    std::vector<CSelItem> items;
    std::string_view targetHost;
    std::string target;
    std::string expected;
};

TEST_F(CopyTreeFixture, EveryRefusalIsShownOnceReturnedAndCopiesNothing) {
    const std::string itself = "An item can't be dropped onto itself";
    const std::string parent = "An item can't be dropped onto its parent";
    const std::string child = "An item can't be dropped onto one of its children";
    const RefusalCase cases[] = {
        {"no source host",
         {Item("", "C:\\d\\f.txt", false)},
         R,
         "C:\\x",
         "Source host mode is empty!"},
        {"no target host",
         {Item(L, "C:\\d\\f.txt", false)},
         "",
         "C:\\x",
         "Target host mode is empty!"},
        {"files into their own folder",
         {Item(L, "C:\\d\\f.txt", false), Item(L, "C:\\d\\g.txt", false)},
         L,
         "C:\\d\\",
         itself},
        {"a folder onto itself", {Item(L, "C:\\d\\e", true)}, L, "c:\\D\\E\\", itself},
        {"a folder onto its parent", {Item(L, "C:\\d\\e\\", true)}, L, "C:\\d", parent},
        {"a folder onto its child", {Item(L, "C:\\d", true)}, L, "C:\\d\\e\\f", child},
        {"the last folder decides",
         {Item(L, "C:\\x\\a", true), Item(L, "C:\\d", true)},
         L,
         "C:\\d\\sub",
         child},
        {"remote folder onto its parent", {Item(R, "C:\\d\\e", true)}, R, "C:\\d", parent},
        {"between two remote folders",
         {Item(R, "C:\\d\\e", true)},
         R,
         "C:\\f",
         "This action is not supported!"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.ClearRecords();
        m_log.m_calls.clear();
        m_clipboard.m_refused = false;
        m_shared.m_abort = true;
        EXPECT_EQ(Copy(c.items, c.targetHost, c.target), c.expected);
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].m_text, c.expected);
        EXPECT_EQ(boxes[0].m_flags & message_box::kIconStop, message_box::kIconStop);
        EXPECT_TRUE(m_clipboard.m_refused);
        EXPECT_TRUE(m_log.m_calls.empty()) << m_log.m_calls.front();
        EXPECT_FALSE(m_shared.m_abort) << "an abort ends with the transfer";
    }
}

TEST_F(CopyTreeFixture, WithoutASelectionNothingIsCopied) {
    m_clipboard.ClearSelection();
    m_clipboard.SetTarget(std::string(R), "C:\\x", u"C:\\x");
    EXPECT_EQ(m_copy.CopyTree(false, false), "You must select one item before proceeding");
    EXPECT_TRUE(m_clipboard.m_refused);
    EXPECT_EQ(MessageBoxes().size(), 1u);
    EXPECT_TRUE(m_log.m_calls.empty());
}

TEST_F(CopyTreeFixture, ANameThatOnlyBeginsLikeTheSourceIsNoChildOfIt) {
    EXPECT_EQ(Copy({Item(L, "C:\\a", true)}, L, "C:\\ab"), "");
    EXPECT_EQ(m_log.m_calls,
              (std::vector<HostCall>{
                  {"local.CopyChildTree", {"C:\\a"}, false, false, "C:\\", "C:\\ab\\"}}));
}

TEST_F(CopyTreeFixture, LocalToLocalCopiesItemByItemAndAMoveRemovesTheEmptiedFolder) {
    std::filesystem::create_directories(Native("src/sub"));
    EXPECT_EQ(
        Copy({Item(L, "C:\\src\\f1", false), Item(L, "C:\\src\\sub", true)}, L, "C:\\dst", true),
        "");
    EXPECT_EQ(m_log.m_calls,
              (std::vector<HostCall>{
                  {"local.CopyOneFile", {"C:\\src\\f1"}, true, false, "C:\\src\\", "C:\\dst\\"},
                  {"local.CopyChildTree", {"C:\\src\\sub"}, true, false, "C:\\src\\", "C:\\dst\\"},
              }));
    EXPECT_FALSE(std::filesystem::exists(Native("src/sub")));
    EXPECT_TRUE(m_clipboard.m_severalItems == false) << "cleared with the answers at the end";
}

TEST_F(CopyTreeFixture, TheFirstErrorStopsTheWalkAndIsShownAtTheEnd) {
    m_log.m_failures["local.CopyOneFile"] = "Copy failed here";
    std::filesystem::create_directories(Native("src/sub"));
    EXPECT_EQ(
        Copy({Item(L, "C:\\src\\f1", false), Item(L, "C:\\src\\sub", true)}, L, "C:\\dst", true),
        "Copy failed here");
    EXPECT_EQ(m_log.m_calls.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(Native("src/sub"))) << "a failed move keeps its source";
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].m_text, "Copy failed here");
}

TEST_F(CopyTreeFixture, AnUploadSendsTheFilesAsOneGroupThenEachFolder) {
    EXPECT_EQ(Copy({Item(L, "C:\\src\\f1", false), Item(L, "C:\\src\\sub", true),
                    Item(L, "C:\\src\\f2", false)},
                   R, "C:\\remote\\in\\"),
              "");
    EXPECT_EQ(
        m_log.m_calls,
        (std::vector<HostCall>{
            {"up.CopyMultiFile_Upload",
             {"C:\\src\\f1", "C:\\src\\f2"},
             false,
             false,
             "C:\\src\\",
             "C:\\remote\\in\\"},
            {"up.CopyChildTree", {"C:\\src\\sub\\"}, false, false, "C:\\src\\", "C:\\remote\\in\\"},
        }));
}

TEST_F(CopyTreeFixture, AFailedUploadOfTheFilesLeavesTheFoldersAlone) {
    m_log.m_failures["up.CopyMultiFile_Upload"] = "Remote Host is set to Read Only!";
    EXPECT_EQ(Copy({Item(L, "C:\\src\\f1", false), Item(L, "C:\\src\\sub", true)}, R, "C:\\in"),
              "Remote Host is set to Read Only!");
    EXPECT_EQ(m_log.m_calls.size(), 1u);
}

TEST_F(CopyTreeFixture, ADownloadUsesTheJobContextOnlyForJobs) {
    for (const bool job : {false, true}) {
        SCOPED_TRACE(job);
        m_log.m_calls.clear();
        m_remote.Context().Set("Z:\\old\\", "Z:\\old\\");
        m_remote.JobContext().Set("Z:\\old\\", "Z:\\old\\");
        EXPECT_EQ(Copy({Item(R, "C:\\there\\f1", false), Item(R, "C:\\there\\sub", true)}, L,
                       "C:\\here", false, job),
                  "");
        EXPECT_EQ(m_log.m_calls, (std::vector<HostCall>{
                                     {"down.CopyMultiFile_Download",
                                      {"C:\\there\\f1"},
                                      false,
                                      job,
                                      "C:\\there\\",
                                      "C:\\here\\"},
                                     {"down.CopyChildTree",
                                      {"C:\\there\\sub\\"},
                                      false,
                                      job,
                                      "C:\\there\\",
                                      "C:\\here\\"},
                                 }));
        EXPECT_EQ((job ? m_remote.Context() : m_remote.JobContext()).SourceRoot(), "Z:\\old\\")
            << "the other context is left alone";
    }
}

TEST_F(CopyTreeFixture, ADownloadMoveDeletesTheRemoteFilesOnlyAfterTheyArrived) {
    EXPECT_EQ(Copy({Item(R, "C:\\there\\f1", false), Item(R, "C:\\there\\f2", false)}, L,
                   "C:\\here", true),
              "");
    ASSERT_EQ(m_log.m_calls.size(), 3u);
    EXPECT_EQ(m_log.m_calls[1].m_operation, "down.DeleteOneFile");
    EXPECT_EQ(m_log.m_calls[2].m_paths, std::vector<std::string>{"C:\\there\\f2"});

    m_log.m_calls.clear();
    m_log.m_failures["down.CopyMultiFile_Download"] = "User Abort !!";
    EXPECT_EQ(Copy({Item(R, "C:\\there\\f1", false)}, L, "C:\\here", true), "User Abort !!");
    EXPECT_EQ(m_log.m_calls.size(), 1u) << "nothing deleted after a failed download";
}

TEST_F(CopyTreeFixture, ADownloadThatDoesNotFitIsRefusedBeforeItStarts) {
    EXPECT_EQ(Copy({Item(R, "C:\\there\\huge", false, std::uint64_t{1} << 62)}, L, "C:\\here"),
              HostTexts(m_texts, m_shared, m_trace).GetSystemErrorText(platform::win32::kDiskFull));
    EXPECT_TRUE(m_log.m_calls.empty());
    EXPECT_EQ(m_shared.m_FileOprStatus, 6);
    EXPECT_TRUE(m_clipboard.m_refused);
}

TEST_F(CopyTreeFixture, WithoutARemoteWindowNothingIsCopied) {
    m_copy.SetRemoteHost(nullptr);
    EXPECT_EQ(Copy({Item(L, "C:\\src\\f1", false)}, R, "C:\\in"), "");
    EXPECT_EQ(Copy({Item(R, "C:\\src\\f1", false)}, L, "C:\\in"), "");
    EXPECT_TRUE(m_log.m_calls.empty());
}

TEST_F(CopyTreeFixture, ARemoteHostWhoseLinkIsDownAnswersOffLine) {
    // The real remote operations on a link that never came up.
    CRemoteHost remote(m_services, {m_service.Client(), m_state, m_ids});
    remote.Context().Set("C:\\src\\", "C:\\dst\\");
    std::vector<TransferItem> items(1);
    items[0].m_path = "C:\\src\\f";
    bool folderMayGo = true;
    const std::string offLine = "Remote application is off-line.";
    EXPECT_EQ(remote.CopyMultiFile_Upload("", items, false), offLine);
    EXPECT_EQ(remote.CopyMultiFile_Download("", items, false), offLine);
    EXPECT_EQ(remote.CopyChildTree("C:\\src\\sub", u"", false, false), offLine);
    EXPECT_EQ(remote.CopyOneFile("C:\\src\\f", u"", false), offLine);
    EXPECT_EQ(remote.DeleteOneFile("C:\\src\\f", u"", folderMayGo),
              "Delete \"C:\\src\\f\" fail, reason: " + offLine);
    EXPECT_EQ(remote.MakeDirectory("C:\\src\\new", u""),
              "Make directory \"new\" with error! \r\nReason: " + offLine);
    const FileList list = remote.GetFileList("C:\\src", u"", true);
    EXPECT_EQ(list.m_outcome, ListOutcome::Listed);
    EXPECT_TRUE(list.m_items.empty());
    EXPECT_TRUE(MessageBoxes().empty());
}

} // namespace
} // namespace pontix::test
