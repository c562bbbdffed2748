#pragma once

#include <string>
#include <string_view>

namespace pontix {

// Element texts are stored escaped: "&" "<" ">" and the double quote become "&amp;" "&lt;"
// "&gt;" and "&dq;" (in that order). No other entity is known to the message format.
std::string XmlEscape(std::string_view value);
// Undoes one level: "&lt;" "&gt;" "&dq;" and last "&amp;", so "&amp;lt;" reads as "&lt;".
std::string XmlUnescape(std::string_view text);

// Blank, tab, line feed, vertical tab, form feed, carriage return. Bytes of multi-byte
// characters are never white space.
bool XmlIsSpace(char c);
// Element names compare without regard to ASCII case.
bool XmlNamesEqual(std::string_view a, std::string_view b);
std::string_view XmlTrim(std::string_view text);
std::string_view XmlTrimLeft(std::string_view text);

} // namespace pontix
