#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pontix {

// Cut one element's text out of a message without building a tree. The value is the text
// between the first "<tag>" and the first "</tag>" (searched from the start of the text,
// so an end tag before the start tag means the value is missing); it is not unescaped.

// "" when either tag is missing or nothing lies between them.
std::string GetTagText(std::string_view message, std::string_view tag);

// False when the value is missing. With blank set, the whole span "<tag>...</tag>" is
// overwritten with blanks, so the next call finds the next occurrence.
bool TakeTagText(std::string& message, std::string_view tag, std::string& text, bool blank);

// As TakeTagText without blanking; offset is the position just past the "</tag>" found.
bool FindTagText(std::string_view buffer, std::string_view tag, std::string& text, size_t& offset);

} // namespace pontix
