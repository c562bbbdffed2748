// A client program's copy through the explorer's copy driver: the outcome counts what the
// driver and the hosts really copied, the whole tree below the request's items, so the
// transfer summary tells the folders, files and bytes that moved.

#include "../hosts/local_host_fixture.h"
#include "hosts/copy_tree.h"
#include "pipe/host_remote_adapter.h"
#include "pipe/transfer_summary.h"

namespace pontix::test {
namespace {

class HostCopyAdapterTest : public LocalHostFixture {
protected:
    void SetUp() override {
        LocalHostFixture::SetUp();
        m_driver = std::make_unique<CopyDriver>(
            CopyDriverParts{m_clipboard, m_shared, *m_ui, *m_texts, *m_files, m_trace}, *m_host);
        m_adapter.SetDriver(m_driver.get());
        // One folder of 3 files in two levels and an empty folder, and a file beside it.
        MakeFile('C', "src/album/one.jpg", 3000, 1);
        MakeFile('C', "src/album/two.jpg", 0, 2);
        MakeFile('C', "src/album/2025/three.jpg", 1000, 3);
        std::filesystem::create_directories(Native('C', "src/album/empty"));
        MakeFile('C', "src/notes.txt", 24, 4);
        std::filesystem::create_directories(Native('D', "dst"));
    }

    static CopyItem Item(const std::string& path, bool folder, std::uint64_t listedSize) {
        CopyItem item;
        item.path = path;
        item.widePath = Wide(path);
        item.type = folder ? 'D' : 'F';
        item.attributes = folder ? 0x10 : 0x20;
        item.size = listedSize;
        item.hostTag = std::string(kLocalHostTag);
        return item;
    }

    CopyOutcome Copy(std::vector<CopyItem> items) {
        CopyOrder order;
        order.items = std::move(items);
        order.sourceHost = order.targetHost = std::string(kLocalHostTag);
        order.targetPath = Win('D', "dst");
        order.wideTargetPath = Wide(order.targetPath);
        order.jobFlag = true;
        return m_adapter.CopyTree(order);
    }

    ClipboardState m_clipboard;
    std::unique_ptr<CopyDriver> m_driver;
    HostCopyAdapter m_adapter{m_clipboard};
};

TEST_F(HostCopyAdapterTest, TheOutcomeCountsTheTreeNotTheRequestsItems) {
    // A folder's listed size is 0 and a client may send any size: neither is counted.
    const CopyOutcome outcome =
        Copy({Item(Win('C', "src/notes.txt"), false, 999), Item(Win('C', "src/album"), true, 0)});
    ASSERT_EQ(outcome.error, "");
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(ReadFile('D', "dst/album/2025/three.jpg").size(), 1000u);
    EXPECT_EQ(outcome.foldersDone, 3u); // album, 2025, empty
    EXPECT_EQ(outcome.filesDone, 4u);
    EXPECT_EQ(outcome.bytesDone, 3000u + 0u + 1000u + 24u);
    EXPECT_EQ(
        FormatTransferSummary(outcome.foldersDone, outcome.filesDone, outcome.bytesDone, 1000),
        "[3 folders,4 files   ],[3.930 Kbytes],[ 3.930 Kbytes/Sec],1.00 seconds");
}

TEST_F(HostCopyAdapterTest, FilesTheClientDeclinesToReplaceAreNotCounted) {
    MakeFile('D', "dst/notes.txt", 1, 9);
    m_ui->QueueConfirmAnswer(ConfirmAnswer::No);
    const CopyOutcome declined = Copy({Item(Win('C', "src/notes.txt"), false, 24)});
    ASSERT_EQ(declined.error, "");
    EXPECT_EQ(declined.filesDone, 0u);
    EXPECT_EQ(declined.bytesDone, 0u);

    m_ui->QueueConfirmAnswer(ConfirmAnswer::Yes);
    const CopyOutcome replaced = Copy({Item(Win('C', "src/notes.txt"), false, 24)});
    ASSERT_EQ(replaced.error, "");
    EXPECT_EQ(replaced.filesDone, 1u);
    EXPECT_EQ(replaced.bytesDone, 24u);
}

} // namespace
} // namespace pontix::test
