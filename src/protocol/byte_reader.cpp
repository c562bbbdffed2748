#include "protocol/byte_reader.h"

#include <algorithm>

namespace pontix {

namespace {

template <class T> T Decode(const std::uint8_t* p, ByteOrder order) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const std::size_t shift = order == ByteOrder::Little ? i : sizeof(T) - 1 - i;
        value |= static_cast<T>(static_cast<T>(p[i]) << (8 * shift));
    }
    return value;
}

} // namespace

bool ByteReader::ReadU8(std::uint8_t& out) {
    if (Remaining() < 1)
        return false;
    out = m_bytes[m_position++];
    return true;
}

bool ByteReader::ReadU16(std::uint16_t& out) {
    if (Remaining() < 2)
        return false;
    out = Decode<std::uint16_t>(m_bytes.data() + m_position, m_order);
    m_position += 2;
    return true;
}

bool ByteReader::ReadU32(std::uint32_t& out) {
    if (Remaining() < 4)
        return false;
    out = Decode<std::uint32_t>(m_bytes.data() + m_position, m_order);
    m_position += 4;
    return true;
}

bool ByteReader::ReadU64(std::uint64_t& out) {
    if (Remaining() < 8)
        return false;
    out = Decode<std::uint64_t>(m_bytes.data() + m_position, m_order);
    m_position += 8;
    return true;
}

bool ByteReader::ReadBytes(std::size_t count, ByteView& out) {
    if (Remaining() < count)
        return false;
    out = m_bytes.subspan(m_position, count);
    m_position += count;
    return true;
}

bool ByteReader::ReadNarrowText(std::size_t byteCount, std::string& out) {
    ByteView bytes;
    if (!ReadBytes(byteCount, bytes))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool ByteReader::ReadWideText(std::size_t byteCount, std::u16string& out) {
    ByteView bytes;
    if (!ReadBytes(byteCount, bytes))
        return false;
    std::u16string text(byteCount / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(Decode<std::uint16_t>(bytes.data() + 2 * i, m_order));
    out = std::move(text);
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    if (Remaining() < count)
        return false;
    m_position += count;
    return true;
}

bool ByteReader::StartsWith(ByteView prefix) const {
    return Remaining() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), m_bytes.begin() + m_position);
}

} // namespace pontix
