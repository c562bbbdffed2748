#include "protocol/batch.h"

#include "protocol/byte_writer.h"
#include "protocol/data_block.h"
#include "protocol/transfer_messages.h"

namespace pontix {

namespace {

void WriteHead(Bytes& bytes, std::uint32_t count) {
    bytes[0] = kBatch;
    for (int i = 0; i < 4; ++i)
        bytes[1 + i] = static_cast<std::uint8_t>(count >> (8 * i));
}

} // namespace

std::optional<std::size_t> BatchedMessageSize(ByteView bytes, PeerMode mode) {
    if (bytes.empty())
        return std::nullopt;
    switch (bytes[0]) {
    case kReqUploadData:
    case kRspFileData:
        if (auto block = ParseDataBlock(bytes, mode))
            return block->MessageSize();
        return std::nullopt;
    case kReqFileTimes:
        if (auto times = ParseFileTimesRequest(bytes, mode))
            return times->m_messageSize;
        return std::nullopt;
    case kReqForgetTransfer:
        if (bytes.size() >= kForgetTransferSize)
            return kForgetTransferSize;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

BatchBuilder::BatchBuilder() : m_bytes(kBatchHeadSize, 0) {
    WriteHead(m_bytes, 0);
}

bool BatchBuilder::Fits(std::size_t messageSize, std::size_t messageCount) const {
    return m_bytes.size() + messageSize <= kBatchByteLimit &&
           m_count + messageCount <= kBatchMessageLimit;
}

bool BatchBuilder::Add(ByteView message) {
    const auto size = BatchedMessageSize(message);
    if (!size || *size != message.size())
        return false;
    m_bytes.insert(m_bytes.end(), message.begin(), message.end());
    ++m_count;
    return true;
}

void BatchBuilder::AddDataBlock(DataBlockHead head, ByteView data) {
    head.m_length = static_cast<std::uint32_t>(data.size());
    const std::size_t start = m_bytes.size();
    m_bytes.resize(start + kDataBlockHeadSize);
    WriteDataBlockHead(
        std::span<std::uint8_t, kDataBlockHeadSize>(m_bytes.data() + start, kDataBlockHeadSize),
        head);
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    ++m_count;
}

Bytes BatchBuilder::Finish() {
    WriteHead(m_bytes, m_count);
    Bytes finished = std::move(m_bytes);
    m_bytes.assign(kBatchHeadSize, 0);
    WriteHead(m_bytes, 0);
    m_count = 0;
    return finished;
}

std::optional<BatchContents> SplitBatch(ByteView batch, PeerMode mode) {
    if (batch.size() < kBatchHeadSize || batch[0] != kBatch)
        return std::nullopt;
    BatchContents contents;
    const ByteOrder order = ByteOrderOf(mode);
    for (int i = 0; i < 4; ++i) {
        const int shift = order == ByteOrder::Little ? i : 3 - i;
        contents.m_statedCount |= std::uint32_t{batch[1 + i]} << (8 * shift);
    }
    std::size_t offset = kBatchHeadSize;
    for (std::uint32_t i = 0; i < contents.m_statedCount; ++i) {
        const ByteView rest = batch.subspan(offset);
        const auto size = BatchedMessageSize(rest, mode);
        if (!size) {
            contents.m_complete = false;
            break;
        }
        contents.m_messages.push_back(rest.first(*size));
        offset += *size;
    }
    return contents;
}

} // namespace pontix
