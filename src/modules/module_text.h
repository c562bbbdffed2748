#pragma once

// Small text helpers for module names and descriptions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pontix {

// The part after the last backslash (or slash: native paths name modules too).
std::string ModuleFileName(std::string_view path);

// Whether the file name of a path begins with "QRN" in any case.
bool PassesQrnTest(std::string_view path);

// The first run of decimal digits in the file name; 0 when there is none.
int ModuleNumberFromName(std::string_view path);

// The content of the first <tag> element, up to the end tag that matches it (an inner
// element of the same name is passed over with its own end tag). `end` is set to the
// position just past that end tag. Nothing when the start tag or its end tag is missing.
std::optional<std::string> ElementContent(std::string_view text, std::string_view tag,
                                          std::size_t* end = nullptr);

// The menu text of a description: the content of its first MenuCollection element.
// Nothing when "<MenuCollection>" is missing or no "</MenuCollection>" follows it.
std::optional<std::string> MenuTextOf(std::string_view description);

// "<ZEVMSG><DynamicLibCmd>%s</DynamicLibCmd></ZEVMSG>".
std::string CommandText(std::string_view command);

// A decimal number as the system's atoi reads it (blanks, sign, digits; 0 otherwise).
long long ReadDecimal(std::string_view text);

} // namespace pontix
