#pragma once

#include "protocol/remote_command_set.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pontix {

// Builds the bytes of one outgoing message. This program always sends little-endian,
// whatever the peer mode.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { m_bytes.reserve(reserve); }

    void WriteU8(std::uint8_t value) { m_bytes.push_back(value); }
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteU64(std::uint64_t value); // low half, then high half
    void WriteBytes(ByteView bytes);
    void WriteNarrowText(std::string_view text);
    void WriteWideText(std::u16string_view text); // UTF-16LE, no terminator
    void WriteZeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    // Overwrites a 32-bit field written before (a count known only at the end).
    void PatchU32(std::size_t offset, std::uint32_t value);

    std::size_t Size() const { return m_bytes.size(); }
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

} // namespace pontix
