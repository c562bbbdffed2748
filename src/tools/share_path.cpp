#include "tools/share_path.h"

#include <cctype>
#include <vector>

namespace pontix::tools {

namespace {

constexpr std::string_view kUrlScheme = "smb://";
constexpr std::string_view kBadNameCharacters = "\\/:*?\"<>|";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// An address's "%20" escapes decoded; nothing for a broken escape.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return result;
}

bool GoodServer(const std::string& server) {
    const size_t colon = server.find(':');
    const std::string host = server.substr(0, colon);
    bool named = false; // "." and ".." name no server
    for (const char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            return false;
        named = named || std::isalnum(static_cast<unsigned char>(c));
    }
    if (!named)
        return false;
    if (colon == std::string::npos)
        return true;
    const std::string port = server.substr(colon + 1);
    if (port.empty() || port.size() > 5)
        return false;
    for (const char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    const long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

bool GoodName(const std::string& name) {
    if (name == "." || name == "..")
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || kBadNameCharacters.find(c) != std::string::npos)
            return false;
    return true;
}

} // namespace

bool NamesShare(std::string_view word) {
    return StartsWithNoCase(word, kUrlScheme) || word.substr(0, 2) == "//";
}

std::optional<std::string> ShareToWindows(std::string_view word, std::string& error) {
    const std::string quoted = std::string(word) + ": ";
    const bool url = StartsWithNoCase(word, kUrlScheme);
    if (!url && word.substr(0, 2) != "//") {
        error = quoted + "not a share (//server/share or smb://server/share)";
        return std::nullopt;
    }
    std::string_view rest = word.substr(url ? kUrlScheme.size() : 2);
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos)
            end = rest.size();
        if (end > start) {
            const std::string_view raw = rest.substr(start, end - start);
            auto name = url ? Unescaped(raw) : std::optional<std::string>(raw);
            if (!name) {
                error = quoted + "a broken %-escape";
                return std::nullopt;
            }
            names.push_back(std::move(*name));
        } else if (names.empty() && end < rest.size()) {
            error = quoted + "no server";
            return std::nullopt;
        }
        start = end + 1;
    }
    if (names.empty()) {
        error = quoted + "no server";
        return std::nullopt;
    }
    if (names[0].find('@') != std::string::npos) {
        error = quoted + "no user name in the address: pontix asks for it when the share wants it";
        return std::nullopt;
    }
    if (!GoodServer(names[0])) {
        error =
            quoted + "\"" + names[0] + "\" is not a server name (name or address, :port 1-65535)";
        return std::nullopt;
    }
    if (names.size() < 2) {
        error = quoted + "no share after the server (//server/share)";
        return std::nullopt;
    }
    std::string windows = "\\\\" + names[0];
    for (size_t i = 1; i < names.size(); ++i) {
        if (!GoodName(names[i])) {
            error = quoted + "\"" + names[i] + "\" cannot be a name in a share";
            return std::nullopt;
        }
        windows += "\\" + names[i];
    }
    return windows;
}

} // namespace pontix::tools
