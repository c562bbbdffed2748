#pragma once

#include <string>
#include <string_view>

// Internal to the platform layer: the text rules of its own text files (drives.ini,
// profiles, registry hives), whose names compare without regard to ASCII case and whose
// lines may carry spaces around their parts.
namespace pontix::platform::detail {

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

// Without leading and trailing spaces, tabs and line ends.
inline std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace pontix::platform::detail
