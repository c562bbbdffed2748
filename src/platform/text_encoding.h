#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ANSI and UTF-16 text. The ANSI code page of this program is UTF-8 (65001); UTF-16 text
// leaves the program little-endian. Malformed input never fails a conversion: each bad
// sequence becomes U+FFFD, as the system's own converters do.
namespace pontix::platform {

constexpr uint32_t kAnsiCodePage = 65001;

std::u16string Utf16FromAnsi(std::string_view text);
std::string AnsiFromUtf16(std::u16string_view text);

// The UTF-16 text as little-endian bytes, and back (an odd last byte is dropped).
std::string Utf16LeBytes(std::u16string_view text);
std::u16string Utf16FromLeBytes(std::string_view bytes);

// The hex form of UTF-16 text: its little-endian bytes, two upper-case hex digits each
// ("A" gives "4100").
std::string HexFromUtf16(std::u16string_view text);

// The value 0..15 of one hex digit of either case; -1 for any other character.
int HexDigitValue(char c);

// Bytes from hex digits of either case; nothing for an odd length or a non-hex digit.
std::optional<std::string> BytesFromHex(std::string_view hex);

// UTF-16 text from its hex form; nothing when the hex is malformed or its byte count odd.
std::optional<std::u16string> Utf16FromHex(std::string_view hex);

} // namespace pontix::platform
