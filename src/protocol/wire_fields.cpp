#include "protocol/wire_fields.h"

#include <array>

namespace pontix {

namespace {
constexpr std::array<std::uint8_t, 6> kErrStrMark = {'E', 'r', 'r', 'S', 't', 'r'};
} // namespace

bool FitsWide16(std::u16string_view text) {
    return text.size() * 2 <= 0xFFFF;
}

void WriteWide16(ByteWriter& writer, std::u16string_view text) {
    writer.WriteU16(static_cast<std::uint16_t>(text.size() * 2));
    writer.WriteWideText(text);
}

bool ReadWide16(ByteReader& reader, std::u16string& out) {
    std::uint16_t length = 0;
    return reader.ReadU16(length) && reader.ReadWideText(length, out);
}

bool ReadLimitedPath(ByteReader& reader, std::size_t maxBytes, std::u16string& out, bool& tooLong) {
    std::uint16_t length = 0;
    if (!reader.ReadU16(length))
        return false;
    if (length > maxBytes) {
        tooLong = true;
        out.clear();
        return reader.Skip(length);
    }
    return reader.ReadWideText(length, out);
}

bool ReadU32List(ByteReader& reader, std::size_t count, std::vector<std::uint32_t>& out) {
    if (reader.Remaining() / 4 < count)
        return false;
    std::vector<std::uint32_t> values(count);
    for (auto& value : values)
        reader.ReadU32(value);
    out = std::move(values);
    return true;
}

void WriteErrStrTail(ByteWriter& writer, std::u16string_view text) {
    writer.WriteBytes(kErrStrMark);
    writer.WriteU32(static_cast<std::uint32_t>(text.size() * 2));
    writer.WriteWideText(text);
}

bool ReadOptionalErrStrTail(ByteReader& reader, std::optional<std::u16string>& out) {
    out.reset();
    if (!reader.StartsWith(kErrStrMark))
        return true;
    ByteReader probe = reader;
    std::uint32_t length = 0;
    std::u16string text;
    if (!(probe.Skip(kErrStrMark.size()) && probe.ReadU32(length) &&
          probe.ReadWideText(length, text)))
        return false;
    reader = probe;
    out = std::move(text);
    return true;
}

} // namespace pontix
