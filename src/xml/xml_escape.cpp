#include "xml/xml_escape.h"

namespace pontix {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    size_t start = 0;
    for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, start)) {
        out.append(text, start, hit - start);
        out.append(to);
        start = hit + from.size();
    }
    if (start == 0)
        return;
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

} // namespace

std::string XmlEscape(std::string_view value) {
    std::string text(value);
    ReplaceAll(text, "&", "&amp;");
    ReplaceAll(text, "<", "&lt;");
    ReplaceAll(text, ">", "&gt;");
    ReplaceAll(text, "\"", "&dq;");
    return text;
}

std::string XmlUnescape(std::string_view escaped) {
    std::string text(escaped);
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&dq;", "\"");
    ReplaceAll(text, "&amp;", "&");
    return text;
}

bool XmlIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool XmlNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view XmlTrimLeft(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && XmlIsSpace(text[start]))
        ++start;
    return text.substr(start);
}

std::string_view XmlTrim(std::string_view text) {
    text = XmlTrimLeft(text);
    size_t end = text.size();
    while (end > 0 && XmlIsSpace(text[end - 1]))
        --end;
    return text.substr(0, end);
}

} // namespace pontix
