#pragma once

// The messages that file contents travel in: the file data block (REQ_UPLOAD_DATA when
// uploading, RSP_FILE_DATA when serving a download) and REQ_FILE_TIMES, the two kinds
// that batches carry.

#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pontix {

struct DataBlockHead {
    std::uint8_t m_code = kReqUploadData; // kReqUploadData or kRspFileData
    std::uint32_t m_singleId = 0;
    std::uint32_t m_blockCount = 0;  // blocks in the file
    std::uint32_t m_blockNumber = 0; // this block, counted from 1
    std::uint32_t m_length = 0;      // data bytes that follow
    bool operator==(const DataBlockHead&) const = default;
};

// A parsed block; its data stays in the message it was read from.
struct DataBlock {
    DataBlockHead m_head{};
    ByteView m_data{};
    std::size_t MessageSize() const { return kDataBlockHeadSize + m_data.size(); }
};

// Blocks of kBlockSize bytes, the last holding the rest: the file size divided by the
// block size, rounded up.
std::uint64_t BlockCountOf(std::uint64_t fileSize);

// Writes the 17-byte head in front of the data that the caller has read into the same
// buffer, so a block is never copied again before the link cuts it into frames.
void WriteDataBlockHead(std::span<std::uint8_t, kDataBlockHeadSize> out, const DataBlockHead& head);

// A whole block message of head and data (m_length is taken from the data).
Bytes BuildDataBlock(DataBlockHead head, ByteView data);

// Reads the block at the start of `message`; bytes after it (the rest of a batch) are
// left alone. Nothing for another code or a length beyond the bytes that arrived.
std::optional<DataBlock> ParseDataBlock(ByteView message, PeerMode mode = PeerMode::Windows);

// REQ_FILE_TIMES: attributes and three times of the named file. Times are local FILETIME,
// or seconds since 1970 when the sender is a mode 32 peer.
struct FileTimesRequest {
    std::uint32_t m_attributes = 0;
    std::uint64_t m_creationTime = 0;
    std::uint64_t m_lastAccessTime = 0;
    std::uint64_t m_lastWriteTime = 0;
    std::u16string m_name{};
    bool operator==(const FileTimesRequest&) const = default;
};

// kFileTimesHeadSize plus twice the name's code units.
std::size_t FileTimesMessageSize(const FileTimesRequest& request);
Bytes BuildFileTimesRequest(const FileTimesRequest& request);

// Reads the request at the start of `message`; its size is FileTimesMessageSize, plus one
// for a name of odd byte length.
struct ParsedFileTimes {
    FileTimesRequest m_request{};
    std::size_t m_messageSize = 0;
};
std::optional<ParsedFileTimes> ParseFileTimesRequest(ByteView message,
                                                     PeerMode mode = PeerMode::Windows);

} // namespace pontix
