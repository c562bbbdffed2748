#pragma once

#include "protocol/remote_command_set.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pontix {

enum class ByteOrder { Little, Big };

// Reads fields from the bytes of one arrived message. Every read checks that the bytes
// are there: a read that would run past the end fails, consumes nothing and leaves the
// output untouched, so a parser can stop at the first failure.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes, ByteOrder order = ByteOrder::Little)
        : m_bytes(bytes), m_order(order) {}

    bool ReadU8(std::uint8_t& out);
    bool ReadU16(std::uint16_t& out);
    bool ReadU32(std::uint32_t& out);
    // A 64-bit value: low half then high half, each in the reader's byte order; big-endian
    // means each half swapped and the halves exchanged, which is a plain big-endian value.
    bool ReadU64(std::uint64_t& out);
    bool ReadBytes(std::size_t count, ByteView& out);
    bool ReadNarrowText(std::size_t byteCount, std::string& out);
    // UTF-16 text of byteCount bytes, each code unit in the reader's byte order. An odd
    // last byte belongs to no code unit: it is consumed and dropped.
    bool ReadWideText(std::size_t byteCount, std::u16string& out);
    bool Skip(std::size_t count);
    // True when the next bytes are exactly `prefix` (nothing is consumed).
    bool StartsWith(ByteView prefix) const;

    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_bytes.size() - m_position; }
    ByteView Rest() const { return m_bytes.subspan(m_position); }
    ByteOrder Order() const { return m_order; }

private:
    ByteView m_bytes;
    ByteOrder m_order;
    std::size_t m_position = 0;
};

} // namespace pontix
