#include "tools/windows_path.h"

#include <cctype>

namespace pontix::tools {

std::optional<std::string> NormaliseWindowsPath(std::string_view path) {
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
        return std::nullopt;
    if (path.size() > 2 && path[2] != '\\' && path[2] != '/')
        return std::nullopt; // "C:name" is relative to a current folder we do not have
    std::string result(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    result += ':';
    std::string name;
    for (size_t i = 2; i <= path.size(); ++i) {
        const bool end = i == path.size();
        const char c = end ? '\\' : path[i];
        if (c == '\\' || c == '/') {
            if (!name.empty())
                result += "\\" + name;
            name.clear();
        } else {
            name += c;
        }
    }
    return result;
}

std::optional<std::pair<std::string, std::string>> SplitParent(const std::string& normalised) {
    const size_t cut = normalised.rfind('\\');
    if (cut == std::string::npos || cut < 2)
        return std::nullopt;
    return std::make_pair(normalised.substr(0, cut), normalised.substr(cut + 1));
}

std::string JoinWindowsPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\')
        return folder + name;
    return folder + "\\" + name;
}

} // namespace pontix::tools
