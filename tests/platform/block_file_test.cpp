#include "platform/block_file.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <vector>

namespace pontix::platform {
namespace {

TEST(BlockFile, PositionedWritesReadBackAndGapsReadAsZero) {
    test::ScratchDir dir("blk");
    uint32_t error = 99;
    auto file = CreateBlockFile((dir / "Open.bin").string(), error);
    ASSERT_TRUE(file);
    EXPECT_EQ(error, 0u);
    std::vector<uint8_t> block(512, 0xA5), odd(100, 0x3C);
    EXPECT_EQ(file->WriteAt(4608, block.data(), 512), 0u);
    EXPECT_EQ(file->WriteAt(1000, odd.data(), 100), 0u); // unaligned: plain I/O from now on
    EXPECT_EQ(file->Flush(), 0u);
    std::vector<uint8_t> got(512);
    EXPECT_EQ(file->ReadAt(4608, got.data(), 512), 0u);
    EXPECT_EQ(got, block);
    EXPECT_EQ(file->ReadAt(1000, got.data(), 100), 0u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 100), odd);
    std::vector<uint8_t> beyond(512, 1);
    EXPECT_EQ(file->ReadAt(1 << 20, beyond.data(), 512), 0u);
    EXPECT_EQ(beyond, std::vector<uint8_t>(512, 0));
}

TEST(BlockFile, CreateReplacesOldContent) {
    test::ScratchDir dir("blk");
    uint32_t error = 0;
    const std::string path = (dir / "f.bin").string();
    std::vector<uint8_t> data(512, 7);
    CreateBlockFile(path, error)->WriteAt(0, data.data(), 512);
    auto again = CreateBlockFile(path, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ReadAt(0, data.data(), 512), 0u);
    EXPECT_EQ(data, std::vector<uint8_t>(512, 0));
}

TEST(BlockFile, MissingFolderGivesPathNotFound) {
    test::ScratchDir dir("blk");
    uint32_t error = 0;
    EXPECT_FALSE(CreateBlockFile((dir / "no" / "f.bin").string(), error));
    EXPECT_EQ(error, 2u);
}

} // namespace
} // namespace pontix::platform
