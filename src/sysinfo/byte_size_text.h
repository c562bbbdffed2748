#pragma once

#include <cstdint>
#include <string>

namespace pontix {

// A short byte-size text with three significant digits, cut rather than rounded so that a
// size is never shown larger than it is: "532 bytes", "1.30 KB", "22.9 KB", "2.23 GB".
std::string ShortByteSizeText(std::uint64_t bytes);

} // namespace pontix
