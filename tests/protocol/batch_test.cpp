// Batches: building them within their limits and splitting an arrived one into its
// messages, which carry no lengths of their own.

#include "protocol/batch.h"
#include "protocol/data_block.h"
#include "protocol/transfer_messages.h"
#include "wire_bytes.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

using test::A;
using test::Cat;
using test::H;
using test::W;

Bytes Block(std::uint32_t id, std::string_view data) {
    return BuildDataBlock({kReqUploadData, id, 1, 1, 0}, A(data));
}

Bytes Times(std::u16string_view name) {
    FileTimesRequest request;
    request.m_attributes = 0x20;
    request.m_lastWriteTime = 99;
    request.m_name = name;
    return BuildFileTimesRequest(request);
}

std::vector<Bytes> Messages(const BatchContents& contents) {
    std::vector<Bytes> messages;
    for (ByteView view : contents.m_messages)
        messages.emplace_back(view.begin(), view.end());
    return messages;
}

TEST(Batch, HeadHasTheCodeTheCountAndElevenZeros) {
    BatchBuilder builder;
    ASSERT_TRUE(builder.Add(Block(1, "ab")));
    ASSERT_TRUE(builder.Add(Times(u"C:\\f")));
    const Bytes batch = builder.Finish();
    EXPECT_EQ(Bytes(batch.begin(), batch.begin() + 16), H("3A 02000000 0000000000000000000000"));
    EXPECT_EQ(batch,
              Cat({H("3A 02000000 0000000000000000000000"), Block(1, "ab"), Times(u"C:\\f")}));
}

TEST(Batch, SplitGivesBackEachMessageExactly) {
    const std::vector<Bytes> sent = {Block(1, "first"), Times(u"C:\\a"), Block(2, ""),
                                     BuildForgetTransferRequest({7, 0}),
                                     BuildDataBlock({kRspFileData, 3, 1, 1, 0}, A("xyz"))};
    BatchBuilder builder;
    for (const Bytes& message : sent)
        ASSERT_TRUE(builder.Add(message));
    const Bytes batch = builder.Finish();
    const auto contents = SplitBatch(batch);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->m_complete);
    EXPECT_EQ(contents->m_statedCount, 5u);
    EXPECT_EQ(Messages(*contents), sent);
}

TEST(Batch, DataBlocksAddedInPlaceEqualAddedMessages) {
    BatchBuilder inPlace;
    inPlace.AddDataBlock({kRspFileData, 4, 1, 1, 0}, A("data"));
    BatchBuilder copied;
    ASSERT_TRUE(copied.Add(BuildDataBlock({kRspFileData, 4, 1, 1, 0}, A("data"))));
    EXPECT_EQ(inPlace.Finish(), copied.Finish());
}

TEST(Batch, CountOfZeroHoldsNothing) {
    const auto contents = SplitBatch(H("3A 00000000 0000000000000000000000 0C"));
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->m_complete);
    EXPECT_TRUE(contents->m_messages.empty());
}

TEST(Batch, StopsAfterTheStatedCount) {
    const Bytes batch =
        Cat({H("3A 01000000 0000000000000000000000"), Block(1, "a"), Block(2, "b")});
    const auto contents = SplitBatch(batch);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->m_complete);
    EXPECT_EQ(Messages(*contents), std::vector<Bytes>{Block(1, "a")});
}

struct StopCase {
    const char* m_name;
    Bytes m_afterFirst; // what follows one good block
};

TEST(Batch, StopsAtTheFirstMessageThatCannotBeSplit) {
    const StopCase cases[] = {
        {"KindWithoutOwnSize", H("01 06 E9FD 00")},
        {"NestedBatch", H("3A 00000000 0000000000000000000000")},
        {"BlockCutShort", H("0C 02000000 01000000 01000000 09000000 6162")},
        {"TimesNameCutShort", Cat({H("37 20000000"), test::Zeros(24), H("08000000"), W(u"C:")})},
        {"ForgetCutShort", H("0E 07000000 0000")},
        {"CountBeyondTheBytes", Bytes{}},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        const Bytes batch =
            Cat({H("3A 03000000 0000000000000000000000"), Block(1, "a"), c.m_afterFirst});
        const auto contents = SplitBatch(batch);
        ASSERT_TRUE(contents);
        EXPECT_FALSE(contents->m_complete);
        EXPECT_EQ(Messages(*contents), std::vector<Bytes>{Block(1, "a")});
    }
}

TEST(Batch, BigEndianPeerBatchIsSplitInItsOrder) {
    const Bytes block = H("A3 00000003 00000001 00000001 00000002 5A5A");
    const Bytes batch = Cat({H("3A 00000001 0000000000000000000000"), block});
    const auto contents = SplitBatch(batch, PeerMode::BigEndianPosix);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->m_complete);
    EXPECT_EQ(Messages(*contents), std::vector<Bytes>{block});
}

TEST(Batch, NotABatchOrHeadCutShortIsRefused) {
    EXPECT_FALSE(SplitBatch(H("0C 01000000 0000000000000000000000")));
    EXPECT_FALSE(SplitBatch(H("3A 01000000 00000000000000")));
}

TEST(Batch, BuilderTakesOnlyWholeBatchableMessages) {
    BatchBuilder builder;
    EXPECT_FALSE(builder.Add(H("01 06 E9FD 00")));
    Bytes padded = Block(1, "a");
    padded.push_back(0);
    EXPECT_FALSE(builder.Add(padded));
    EXPECT_FALSE(builder.Add(H("0C 01000000")));
    EXPECT_EQ(builder.Count(), 0u);
    EXPECT_EQ(builder.Size(), kBatchHeadSize);
}

TEST(Batch, FitsKeepsWithinTheByteAndMessageLimits) {
    BatchBuilder builder;
    EXPECT_TRUE(builder.Fits(kBatchByteLimit - kBatchHeadSize));
    EXPECT_FALSE(builder.Fits(kBatchByteLimit - kBatchHeadSize + 1));
    EXPECT_TRUE(builder.Fits(10, kBatchMessageLimit));
    EXPECT_FALSE(builder.Fits(10, kBatchMessageLimit + 1));
    for (std::size_t i = 0; i < kBatchMessageLimit - 1; ++i)
        builder.AddDataBlock({kReqUploadData, 1, 1, 1, 0}, {});
    EXPECT_TRUE(builder.Fits(kDataBlockHeadSize));
    EXPECT_FALSE(builder.Fits(kDataBlockHeadSize, 2));
}

TEST(Batch, FinishLeavesAnEmptyBuilder) {
    BatchBuilder builder;
    ASSERT_TRUE(builder.Add(Block(1, "a")));
    builder.Finish();
    EXPECT_EQ(builder.Count(), 0u);
    EXPECT_EQ(builder.Finish(), H("3A 00000000 0000000000000000000000"));
}

} // namespace
} // namespace pontix
