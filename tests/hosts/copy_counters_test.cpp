// What a copy counts: every folder put in place and every file that arrived, with its bytes,
// the whole tree below the selected items; a file the person declines to replace is not
// counted, and each copy starts from zero.

#include "hosts/clipboard_state.h"
#include "hosts/copy_tree.h"
#include "local_host_fixture.h"

namespace pontix::test {
namespace {

struct Counts {
    std::uint64_t folders, files, bytes;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& counts) {
    return out << counts.folders << " folders, " << counts.files << " files, " << counts.bytes
               << " bytes";
}

class CopyCounters : public LocalHostFixture {
protected:
    void SetUp() override {
        LocalHostFixture::SetUp();
        m_copy = std::make_unique<CopyDriver>(
            CopyDriverParts{m_clipboard, m_shared, *m_ui, *m_texts, *m_files, m_trace}, *m_host);
        // C:\src\tree: two nested folders, an empty folder, an empty file; beside it a file.
        MakeFile('C', "src/tree/a.txt", 10, 1);
        MakeFile('C', "src/tree/empty.txt", 0, 2);
        MakeFile('C', "src/tree/sub/b.txt", 20, 3);
        MakeFile('C', "src/tree/sub/deeper/c.bin", 70000, 4);
        std::filesystem::create_directories(Native('C', "src/tree/emptydir"));
        MakeFile('C', "src/top.bin", 5, 5);
        std::filesystem::create_directories(Native('D', "dst"));
    }

    static CSelItem Item(const std::string& path, bool folder) {
        CSelItem item;
        item.m_hostTag = std::string(kLocalHostTag);
        item.m_path = path;
        item.m_widePath = Wide(path);
        item.m_type = folder ? "D" : "F";
        return item;
    }

    std::string Copy(std::vector<CSelItem> items) {
        m_clipboard.SetSelection(std::move(items));
        m_clipboard.SetTarget(std::string(kLocalHostTag), Win('D', "dst"), Wide(Win('D', "dst")));
        return m_copy->CopyTree(false, false);
    }

    Counts Copied() const {
        const TransferCounters& copied = m_copy->Copied();
        return {copied.Folders(), copied.Files(), copied.Bytes()};
    }

    ClipboardState m_clipboard;
    std::unique_ptr<CopyDriver> m_copy;
};

TEST_F(CopyCounters, ATreeCountsEveryFolderFileAndByteBelowTheSelection) {
    EXPECT_EQ(Copy({Item(Win('C', "src/top.bin"), false), Item(Win('C', "src/tree"), true)}), "");
    EXPECT_EQ(ReadFile('D', "dst/tree/sub/deeper/c.bin").size(), 70000u);
    // tree, sub, deeper, emptydir; a, empty, b, c, top.
    EXPECT_EQ(Copied(), (Counts{4, 5, 10 + 0 + 20 + 70000 + 5}));
}

TEST_F(CopyCounters, DeclinedReplacesAreNotCountedAndEachCopyStartsFromZero) {
    MakeFile('D', "dst/tree/sub/b.txt", 1, 9);
    MakeFile('D', "dst/tree/a.txt", 1, 9);
    m_ui->QueueConfirmAnswer(ConfirmAnswer::No);  // a.txt or b.txt, whichever comes first
    m_ui->QueueConfirmAnswer(ConfirmAnswer::Yes); // the other one
    EXPECT_EQ(Copy({Item(Win('C', "src/tree"), true)}), "");
    const Counts copied = Copied();
    EXPECT_EQ(copied.folders, 4u);
    EXPECT_EQ(copied.files, 3u);
    const bool keptA = ReadFile('D', "dst/tree/a.txt").size() == 1;
    const bool keptB = ReadFile('D', "dst/tree/sub/b.txt").size() == 1;
    ASSERT_NE(keptA, keptB) << "exactly one file was declined";
    EXPECT_EQ(copied.bytes, 0u + 70000u + (keptA ? 20u : 10u));

    // The next copy counts only itself.
    EXPECT_EQ(Copy({Item(Win('C', "src/top.bin"), false)}), "");
    EXPECT_EQ(Copied(), (Counts{0, 1, 5}));
}

} // namespace
} // namespace pontix::test
