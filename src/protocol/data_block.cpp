#include "protocol/data_block.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

#include <algorithm>

namespace pontix {

std::uint64_t BlockCountOf(std::uint64_t fileSize) {
    return fileSize / kBlockSize + (fileSize % kBlockSize != 0 ? 1 : 0);
}

void WriteDataBlockHead(std::span<std::uint8_t, kDataBlockHeadSize> out,
                        const DataBlockHead& head) {
    ByteWriter writer(kDataBlockHeadSize);
    writer.WriteU8(head.m_code);
    writer.WriteU32(head.m_singleId);
    writer.WriteU32(head.m_blockCount);
    writer.WriteU32(head.m_blockNumber);
    writer.WriteU32(head.m_length);
    const Bytes bytes = writer.Take();
    std::copy(bytes.begin(), bytes.end(), out.begin());
}

Bytes BuildDataBlock(DataBlockHead head, ByteView data) {
    head.m_length = static_cast<std::uint32_t>(data.size());
    Bytes message(kDataBlockHeadSize + data.size());
    WriteDataBlockHead(
        std::span<std::uint8_t, kDataBlockHeadSize>(message.data(), kDataBlockHeadSize), head);
    std::copy(data.begin(), data.end(), message.begin() + kDataBlockHeadSize);
    return message;
}

std::optional<DataBlock> ParseDataBlock(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    DataBlock block;
    DataBlockHead& head = block.m_head;
    if (!(reader.ReadU8(head.m_code) &&
          (head.m_code == kReqUploadData || head.m_code == kRspFileData) &&
          reader.ReadU32(head.m_singleId) && reader.ReadU32(head.m_blockCount) &&
          reader.ReadU32(head.m_blockNumber) && reader.ReadU32(head.m_length) &&
          reader.ReadBytes(head.m_length, block.m_data)))
        return std::nullopt;
    return block;
}

std::size_t FileTimesMessageSize(const FileTimesRequest& request) {
    return kFileTimesHeadSize + request.m_name.size() * 2;
}

Bytes BuildFileTimesRequest(const FileTimesRequest& request) {
    ByteWriter writer(FileTimesMessageSize(request));
    writer.WriteU8(kReqFileTimes);
    writer.WriteU32(request.m_attributes);
    writer.WriteU64(request.m_creationTime);
    writer.WriteU64(request.m_lastAccessTime);
    writer.WriteU64(request.m_lastWriteTime);
    writer.WriteU32(static_cast<std::uint32_t>(request.m_name.size() * 2));
    writer.WriteWideText(request.m_name);
    return writer.Take();
}

std::optional<ParsedFileTimes> ParseFileTimesRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ParsedFileTimes parsed;
    FileTimesRequest& request = parsed.m_request;
    std::uint8_t code = 0;
    std::uint32_t nameBytes = 0;
    if (!(reader.ReadU8(code) && code == kReqFileTimes && reader.ReadU32(request.m_attributes) &&
          reader.ReadU64(request.m_creationTime) && reader.ReadU64(request.m_lastAccessTime) &&
          reader.ReadU64(request.m_lastWriteTime) && reader.ReadU32(nameBytes) &&
          reader.ReadWideText(nameBytes, request.m_name)))
        return std::nullopt;
    parsed.m_messageSize = reader.Position();
    return parsed;
}

} // namespace pontix
