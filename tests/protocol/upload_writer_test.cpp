// The server's upload writer: blocks go to a staging file that replaces the target only
// after the last block; every failure leaves the target as it was and no staging file.

#include "protocol/upload_writer.h"
#include "transfer_test_fixture.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

using test::FaultyStore;
using test::ScratchDrive;

class UploadWriterTest : public ::testing::Test {
protected:
    // Writes `data` as blocks of `blockSize` bytes (the real block size is too big to
    // matter here: the writer does not depend on it).
    // `staging` is left naming the staging file of an upload that stopped early.
    std::uint32_t Upload(UploadWriter& writer, const std::u16string& target,
                         const std::vector<std::uint8_t>& data, std::size_t blockSize,
                         std::uint32_t stopAfterBlocks = 0xFFFFFFFF,
                         std::u16string* stagingOut = nullptr) {
        const auto count = static_cast<std::uint32_t>((data.size() + blockSize - 1) / blockSize);
        std::u16string staging;
        for (std::uint32_t n = 1; n <= count && n <= stopAfterBlocks; ++n) {
            const std::size_t at = (n - 1) * blockSize;
            const std::size_t len = std::min(blockSize, data.size() - at);
            if (const auto error =
                    writer.WriteBlock(target, staging, ByteView(data).subspan(at, len), n, count))
                return error;
        }
        if (stagingOut != nullptr)
            *stagingOut = staging;
        return 0;
    }

    ScratchDrive m_drive;
    Trace m_trace;
};

TEST_F(UploadWriterTest, BlocksRebuildTheFileAndCreateMissingFolders) {
    UploadWriter writer(m_drive.Store(), m_trace);
    const auto data = ScratchDrive().MakeFile("x", 10'000, 7);
    EXPECT_EQ(Upload(writer, ScratchDrive::Windows("new/deep/file.bin"), data, 3'000), 0u);
    EXPECT_EQ(m_drive.ReadFile("new/deep/file.bin"), data);
    EXPECT_EQ(m_drive.Names("new/deep"), std::vector<std::string>{"file.bin"});
}

TEST_F(UploadWriterTest, UnfinishedUploadNeverCarriesTheTargetName) {
    UploadWriter writer(m_drive.Store(), m_trace);
    const auto data = ScratchDrive().MakeFile("x", 10'000, 8);
    std::u16string staging;
    EXPECT_EQ(Upload(writer, ScratchDrive::Windows("f.bin"), data, 3'000, 2, &staging), 0u);
    EXPECT_FALSE(m_drive.Exists("f.bin"));
    EXPECT_EQ(m_drive.Names("").size(), 1u);
    writer.Discard(staging);
    EXPECT_TRUE(m_drive.Names("").empty());
}

TEST_F(UploadWriterTest, ExistingTargetSurvivesEveryFailedReplace) {
    struct Case {
        const char* name;
        std::uint64_t writeBudget; // bytes that fit on the disk
        std::uint32_t replaceError;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"disk full in the first block", 1'000, 0, 112},
        {"disk full in a later block", 7'000, 0, 112},
        {"rename refused", 1'000'000, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDrive drive;
        const auto old = drive.MakeFile("keep.bin", 4'000, 1);
        const auto fresh = drive.MakeFile("src", 10'000, 2);
        FaultyStore store(drive.Store());
        store.FailWritesAfter(c.writeBudget);
        store.FailReplace(c.replaceError);
        UploadWriter writer(store, m_trace);
        EXPECT_EQ(Upload(writer, ScratchDrive::Windows("keep.bin"), fresh, 3'000), c.expected);
        EXPECT_EQ(drive.ReadFile("keep.bin"), old);
        EXPECT_EQ(drive.Names(""), (std::vector<std::string>{"keep.bin", "src"}));
    }
}

TEST_F(UploadWriterTest, RefusesBlocksOutsideTheirCountAndNamelessTargets) {
    UploadWriter writer(m_drive.Store(), m_trace);
    const std::uint8_t byte = 1;
    std::u16string staging;
    EXPECT_EQ(writer.WriteBlock(ScratchDrive::Windows("a"), staging, ByteView(&byte, 1), 0, 1),
              13u);
    EXPECT_EQ(writer.WriteBlock(ScratchDrive::Windows("a"), staging, ByteView(&byte, 1), 3, 2),
              13u);
    EXPECT_EQ(writer.WriteBlock(u"C:\\dir\\", staging, ByteView(&byte, 1), 1, 1), 123u);
    // A later block whose file was never begun fails.
    EXPECT_NE(writer.WriteBlock(ScratchDrive::Windows("b"), staging, ByteView(&byte, 1), 2, 2), 0u);
    // So does one whose staging file went, even under the name it had.
    staging = ScratchDrive::Windows(".b.00000001.pxpart");
    UploadWriter quick(m_drive.Store(), m_trace, {3, std::chrono::milliseconds(0)});
    EXPECT_NE(quick.WriteBlock(ScratchDrive::Windows("b"), staging, ByteView(&byte, 1), 2, 2), 0u);
    EXPECT_TRUE(m_drive.Names("").empty());
}

TEST_F(UploadWriterTest, EmptyUploadMakesAnEmptyFile) {
    UploadWriter writer(m_drive.Store(), m_trace);
    m_drive.MakeFile("e.bin", 100);
    EXPECT_EQ(writer.CreateEmpty(ScratchDrive::Windows("e.bin")), 0u);
    EXPECT_TRUE(m_drive.ReadFile("e.bin").empty());
}

} // namespace
} // namespace pontix
