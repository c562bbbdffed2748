// The transfer table: one entry per single id, block order, and dropping with deletion,
// which removes partly written data and nothing else.

#include "platform/text_encoding.h"
#include "protocol/staged_file.h"
#include "protocol/transfer_table.h"
#include "protocol/upload_writer.h"
#include "transfer_test_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace pontix {
namespace {

using test::ScratchDrive;

TEST(TransferTableTest, SecondAddOfAnIdFailsAndChangesNothing) {
    ScratchDrive drive;
    TransferTable table(drive.Store());
    EXPECT_TRUE(table.Add(
        MakeReceiveEntry(7, 0, u"C:\\a", TransferKind::Single, TransferRole::TakingUpload)));
    EXPECT_FALSE(table.Add(
        MakeReceiveEntry(7, 3, u"C:\\b", TransferKind::GroupMember, TransferRole::TakingUpload)));
    const auto entry = table.Find(7);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->m_localPath, u"C:\\a");
    EXPECT_EQ(entry->m_multiId, 0u);
    EXPECT_EQ(table.Size(), 1u);
}

TEST(TransferTableTest, BlocksMustFollowInOrderWithOneCount) {
    ScratchDrive drive;
    TransferTable table(drive.Store());
    table.Add(MakeReceiveEntry(1, 0, u"C:\\a", TransferKind::Single, TransferRole::TakingUpload));
    EXPECT_TRUE(table.IsNextBlock(1, 1, 3));
    EXPECT_FALSE(table.IsNextBlock(1, 2, 3)); // nothing taken yet
    table.SetProgress(1, 1, 3);
    EXPECT_TRUE(table.IsNextBlock(1, 2, 3));
    EXPECT_FALSE(table.IsNextBlock(1, 3, 3));
    EXPECT_FALSE(table.IsNextBlock(1, 2, 4));
    EXPECT_FALSE(table.IsNextBlock(1, 0, 3));
    EXPECT_FALSE(table.IsNextBlock(2, 2, 3)); // unknown id
}

TEST(TransferTableTest, DroppingAGroupDeletesOnlyPartlyWrittenFiles) {
    ScratchDrive drive;
    Trace trace;
    TransferTable table(drive.Store());
    UploadWriter writer(drive.Store(), trace);
    const auto old = drive.MakeFile("g/started.bin", 50, 1);
    const auto done = drive.MakeFile("g/done.bin", 60, 2);
    const auto untouched = drive.MakeFile("g/never.bin", 70, 3);
    const std::uint8_t block[10] = {};
    for (std::uint32_t id : {1u, 2u, 3u})
        table.Add(MakeReceiveEntry(id, 9,
                                   ScratchDrive::Windows(id == 1   ? "g/started.bin"
                                                         : id == 2 ? "g/done.bin"
                                                                   : "g/never.bin"),
                                   TransferKind::GroupMember, TransferRole::TakingUpload));
    table.Add(MakeReceiveEntry(4, 8, ScratchDrive::Windows("g/other.bin"),
                               TransferKind::GroupMember, TransferRole::TakingUpload));
    // File 1 has one of two blocks, file 2 is complete, file 3 never began.
    std::u16string staging;
    ASSERT_EQ(writer.WriteBlock(ScratchDrive::Windows("g/started.bin"), staging, block, 1, 2), 0u);
    ASSERT_TRUE(table.SetStaging(1, staging));
    table.SetProgress(1, 1, 2);
    table.SetProgress(2, 1, 1);

    EXPECT_EQ(table.CountGroup(9), 3u);
    EXPECT_EQ(table.DropGroup(9, true), 3u);
    EXPECT_EQ(drive.ReadFile("g/started.bin"), old);
    EXPECT_EQ(drive.ReadFile("g/done.bin"), done);
    EXPECT_EQ(drive.ReadFile("g/never.bin"), untouched);
    EXPECT_EQ(drive.Names("g"), (std::vector<std::string>{"done.bin", "never.bin", "started.bin"}));
    EXPECT_TRUE(table.Contains(4));
    EXPECT_EQ(table.DropGroup(0, true), 0u); // multi id 0 names no group
}

TEST(TransferTableTest, DropByWhoGivesTheGroup) {
    ScratchDrive drive;
    TransferTable table(drive.Store());
    table.Add(MakeModuleEntry(1, 40, 0x1003, 11, 12, u"C:\\m1", u"C:\\r1"));
    table.Add(MakeModuleEntry(2, 40, 0x1003, 11, 13, u"C:\\m2", u"C:\\r2"));
    table.Add(MakeTransferEntry(3, u"C:\\t", u"C:\\o", 5));
    EXPECT_EQ(table.FindMultiByWho(0x1003), 40u);
    EXPECT_EQ(table.DropWho(0x1003), 40u);
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_FALSE(table.DropWho(0x1003));
}

TEST(StagedFileTest, StagingNameIsHiddenBesideTheTarget) {
    EXPECT_EQ(StagingPathFor(u"C:\\dir\\name.txt", 0x1A), u"C:\\dir\\.name.txt.0000001A.pxpart");
    EXPECT_FALSE(StagingPathFor(u"C:\\dir\\", 1));
}

// Whatever name the target has (at most 255 bytes), its staging name fits too: the kept part
// of the name is cut between two characters.
TEST(StagedFileTest, StagingNamesOfLongNamesFitAFileName) {
    const std::u16string cjk(80, u'\u65E5');     // 240 bytes
    const std::u16string cjkFull(85, u'\u65E5'); // 255 bytes
    std::u16string pairs;
    for (int i = 0; i < 63; ++i)
        pairs += u"\U0001F600"; // 252 bytes, four per pair
    const std::u16string ascii(255, u'x');
    for (const std::u16string& name : {cjk, cjkFull, pairs, ascii, u"a" + pairs}) {
        const auto staging = StagingPathFor(u"C:\\d\\" + name, 0xABCDEF01);
        ASSERT_TRUE(staging);
        const std::u16string stagingName(NameOfPath(*staging));
        EXPECT_LE(platform::AnsiFromUtf16(stagingName).size(), 255u);
        EXPECT_EQ(platform::Utf16FromAnsi(platform::AnsiFromUtf16(stagingName)), stagingName)
            << "a character was cut in two";
        const std::u16string tail = u".ABCDEF01.pxpart";
        ASSERT_GT(stagingName.size(), tail.size() + 1);
        EXPECT_EQ(stagingName.substr(stagingName.size() - tail.size()), tail);
        const std::u16string kept = stagingName.substr(1, stagingName.size() - tail.size() - 1);
        EXPECT_EQ(name.substr(0, kept.size()), kept);
        EXPECT_GE(platform::AnsiFromUtf16(kept).size(), 235u) << "no more is cut than needed";
    }
}

TEST(StagedFileTest, StagingFilesAreNewFilesOfUnforeseeableNamesAndNeverLinks) {
    ScratchDrive drive;
    const auto victim = drive.MakeFile("victim", 10, 1);
    std::u16string first, second;
    std::uint32_t error = 0;
    auto one = CreateStaging(drive.Store(), ScratchDrive::Windows("t.bin"), first, error);
    auto two = CreateStaging(drive.Store(), ScratchDrive::Windows("t.bin"), second, error);
    ASSERT_TRUE(one && two);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), StagingPathFor(ScratchDrive::Windows("t.bin"), 0)->size());

    // A link put where a staging file was is not written through.
    one.reset();
    std::filesystem::remove(drive.RootPath() / NameOfPath(first));
    std::filesystem::create_symlink(drive.RootPath() / "victim",
                                    drive.RootPath() / NameOfPath(first));
    EXPECT_FALSE(AppendStaging(drive.Store(), first, error));
    EXPECT_EQ(drive.ReadFile("victim"), victim);
}

} // namespace
} // namespace pontix
