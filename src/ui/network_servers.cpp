#include "ui/network_servers.h"

#include <algorithm>
#include <cctype>

namespace pontix::ui {
namespace {

constexpr std::size_t kMaxServerName = 255;

bool IsSeparator(char c) {
    return c == ';' || c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A host name, an IPv4 address or a bracketed IPv6 address, then an optional ":port".
bool IsServerName(std::string_view name) {
    if (name.empty() || name.size() > kMaxServerName)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) != 0 || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' ||
               c == ']';
    });
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

std::vector<std::string> ParseNetworkServers(std::string_view text) {
    std::vector<std::string> servers;
    std::vector<std::string> seen;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsSeparator(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        std::string_view entry = text.substr(at, end - at);
        at = end;
        if (entry.size() >= 2 && entry[0] == '\\' && entry[1] == '\\')
            entry.remove_prefix(2);
        if (!IsServerName(entry))
            continue;
        std::string upper = Upper(entry);
        if (std::find(seen.begin(), seen.end(), upper) != seen.end())
            continue;
        seen.push_back(std::move(upper));
        servers.emplace_back(entry);
    }
    return servers;
}

} // namespace pontix::ui
