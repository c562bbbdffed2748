#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows-form path helpers shared by the hosts and the views.
namespace pontix {

// The path up to its last "\" (a trailing "\" ignored first), ending in "\"; empty when the
// path has no "\".
std::string ParentFolder(std::string_view path);
std::u16string WideParentFolder(std::u16string_view path);

// The part after the last "\" (a trailing "\" ignored first); empty when there is none.
std::string LeafName(std::string_view path);
// The part after the last "\"; empty when the path ends in "\".
std::u16string WideLeafName(std::u16string_view path);

// True when both name the same item: compared upper-cased (ASCII) after dropping one trailing
// "\" from each that is longer than one character.
bool IsSamePath(std::string_view a, std::string_view b);

// The path with a "\" at its end.
std::string WithTrailingSeparator(std::string_view path);
std::u16string WithTrailingSeparator(std::u16string_view path);
// The path without one trailing "\" when it is longer than three characters ("C:\" stays).
std::string WithoutTrailingSeparator(std::string_view path);
std::u16string WithoutTrailingSeparator(std::u16string_view path);

// The ASCII upper-case form that path and name comparisons use.
std::string UpperAscii(std::string_view text);
// UpperAscii(a) < UpperAscii(b), without making either string: sorts compare names often.
bool UpperAsciiLess(std::string_view a, std::string_view b);

} // namespace pontix
