#pragma once

// Field forms that many messages share: UTF-16 texts behind a 16-bit byte count, lists of
// 32-bit ids, and the ErrStr tail.

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {

// True when the text's byte length fits a 16-bit count.
bool FitsWide16(std::u16string_view text);

// Writes a 16-bit byte count and the UTF-16LE text; check FitsWide16 first.
void WriteWide16(ByteWriter& writer, std::u16string_view text);

// Reads a 16-bit byte count and the UTF-16 text.
bool ReadWide16(ByteReader& reader, std::u16string& out);

// Reads a path field of a request whose server takes at most maxBytes: a longer one is
// read past (its bytes must still be there), flagged in tooLong and left empty.
bool ReadLimitedPath(ByteReader& reader, std::size_t maxBytes, std::u16string& out, bool& tooLong);

// `count` 32-bit values; fails before reading anything when they cannot all be there.
bool ReadU32List(ByteReader& reader, std::size_t count, std::vector<std::uint32_t>& out);

// The ErrStr tail: the six ASCII bytes "ErrStr", a 32-bit byte count and the UTF-16 text
// of the error as the sender's system describes it.
void WriteErrStrTail(ByteWriter& writer, std::u16string_view text);

// Reads a tail when the next bytes begin with "ErrStr"; any other bytes are left alone
// and give no text. Fails only for a tail that is cut short.
bool ReadOptionalErrStrTail(ByteReader& reader, std::optional<std::u16string>& out);

} // namespace pontix
