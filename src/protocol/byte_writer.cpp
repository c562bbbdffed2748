#include "protocol/byte_writer.h"

namespace pontix {

void ByteWriter::WriteU16(std::uint16_t value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::WriteU32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::WriteU64(std::uint64_t value) {
    WriteU32(static_cast<std::uint32_t>(value));
    WriteU32(static_cast<std::uint32_t>(value >> 32));
}

void ByteWriter::WriteBytes(ByteView bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ByteWriter::WriteNarrowText(std::string_view text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void ByteWriter::WriteWideText(std::u16string_view text) {
    for (char16_t unit : text)
        WriteU16(static_cast<std::uint16_t>(unit));
}

void ByteWriter::PatchU32(std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4 && offset + i < m_bytes.size(); ++i)
        m_bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace pontix
