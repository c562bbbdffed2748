#pragma once

// Batches (code ':'): many small messages in one link message. A 16-byte head (the code, a
// 32-bit message count, 11 zero bytes) and the messages back to back. A message inside
// a batch carries no length of its own, so only kinds whose size follows from their
// fields may travel in one: file data blocks (codes 12 and 0xA3), REQ_FILE_TIMES and
// REQ_FORGET_TRANSFER.

#include "protocol/data_block.h"
#include "protocol/peer_mode.h"
#include "protocol/remote_command_set.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pontix {

// The size of the batchable message at the start of `bytes`; nothing for another code or
// a message cut short.
std::optional<std::size_t> BatchedMessageSize(ByteView bytes, PeerMode mode = PeerMode::Windows);

// Collects messages into one batch. The caller keeps within kBatchByteLimit and
// kBatchMessageLimit (Fits says whether one more message does).
class BatchBuilder {
public:
    BatchBuilder();

    bool Fits(std::size_t messageSize, std::size_t messageCount = 1) const;
    // Appends a whole message; false (and nothing appended) for a kind that cannot travel
    // in a batch or whose bytes do not match its fields.
    bool Add(ByteView message);
    // Appends a file data block straight from its data (m_length is taken from the data).
    void AddDataBlock(DataBlockHead head, ByteView data);

    std::uint32_t Count() const { return m_count; }
    std::size_t Size() const { return m_bytes.size(); }
    // The finished batch; the builder is empty again afterwards.
    Bytes Finish();

private:
    Bytes m_bytes;
    std::uint32_t m_count = 0;
};

// The messages of a batch, each exactly its own bytes, in order. The walk stops after the
// stated count or at the first message that is not batchable or is cut short; then
// m_complete is false and m_messages holds those before it.
struct BatchContents {
    std::uint32_t m_statedCount = 0;
    std::vector<ByteView> m_messages{};
    bool m_complete = true;
};

// Nothing when the bytes are not a batch (wrong code or a head cut short).
std::optional<BatchContents> SplitBatch(ByteView batch, PeerMode mode = PeerMode::Windows);

} // namespace pontix
