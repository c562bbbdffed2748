#include "modules/module_text.h"

#include <cctype>

namespace pontix {

std::string ModuleFileName(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool PassesQrnTest(std::string_view path) {
    const std::string name = ModuleFileName(path);
    if (name.size() < 3)
        return false;
    return std::toupper(static_cast<unsigned char>(name[0])) == 'Q' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'R' &&
           std::toupper(static_cast<unsigned char>(name[2])) == 'N';
}

int ModuleNumberFromName(std::string_view path) {
    const std::string name = ModuleFileName(path);
    std::size_t i = 0;
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    long long number = 0;
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i) {
        number = number * 10 + (name[i] - '0');
        if (number > 1'000'000)
            return 1'000'000; // far outside any registered number
    }
    return static_cast<int>(number);
}

std::optional<std::string> ElementContent(std::string_view text, std::string_view tag,
                                          std::size_t* end) {
    std::string open(1, '<');
    open.append(tag).push_back('>');
    std::string close("</");
    close.append(tag).push_back('>');
    const std::size_t start = text.find(open);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t contentStart = start + open.size();
    std::size_t position = contentStart;
    int depth = 1;
    while (true) {
        const std::size_t nextOpen = text.find(open, position);
        const std::size_t nextClose = text.find(close, position);
        if (nextClose == std::string_view::npos)
            return std::nullopt;
        if (nextOpen != std::string_view::npos && nextOpen < nextClose) {
            ++depth;
            position = nextOpen + open.size();
            continue;
        }
        if (--depth == 0) {
            if (end)
                *end = nextClose + close.size();
            return std::string(text.substr(contentStart, nextClose - contentStart));
        }
        position = nextClose + close.size();
    }
}

std::optional<std::string> MenuTextOf(std::string_view description) {
    const std::size_t start = description.find("<MenuCollection>");
    if (start == std::string_view::npos ||
        description.find("</MenuCollection>", start) == std::string_view::npos)
        return std::nullopt;
    // A start tag nested without its own end leaves no matching end: the text up to the
    // last end tag is the best reading of it.
    if (auto content = ElementContent(description, "MenuCollection"))
        return content;
    const std::size_t contentStart = start + std::string_view("<MenuCollection>").size();
    const std::size_t last = description.rfind("</MenuCollection>");
    return std::string(description.substr(contentStart, last - contentStart));
}

std::string CommandText(std::string_view command) {
    return "<ZEVMSG><DynamicLibCmd>" + std::string(command) + "</DynamicLibCmd></ZEVMSG>";
}

long long ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value > 100'000'000'000'000'000LL)
            break;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

} // namespace pontix
