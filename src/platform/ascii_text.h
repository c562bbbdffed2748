#pragma once

#include <string>
#include <string_view>

// The text rules of names that compare without regard to ASCII case (drives.ini, profiles,
// registry hives, computer names) and of lines that may carry spaces around their parts.
namespace pontix::platform {

inline char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerCase(std::string text) {
    for (auto& c : text)
        c = FoldCase(c);
    return text;
}

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

// Without leading and trailing spaces, tabs and line ends; a view into the same text.
inline std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace pontix::platform
