#include "xml/line_record_reader.h"

#include "xml/xml_escape.h"
#include "xml/xml_message.h"

#include <initializer_list>

namespace pontix {

namespace {

constexpr std::string_view kRootName = kMessageRootName;
constexpr std::string_view kLineOpen = "<Line>";
constexpr std::string_view kLineClose = "</Line>";

// ASCII letters, digits and '_': whatever the locale, as the message reader sees names.
bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A byte the tolerant reader may drop or keep depending on where it stands.
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) < '!';
}

// Reads "<name>text</name>" at `at`; false when it is not in the plain form.
bool ReadValue(std::string_view content, std::size_t& at, std::string_view& name,
               std::string_view& text) {
    if (at >= content.size() || content[at] != '<')
        return false;
    std::size_t end = at + 1;
    while (end < content.size() && IsNameByte(content[end]))
        ++end;
    if (end == at + 1 || end >= content.size() || content[end] != '>')
        return false;
    name = content.substr(at + 1, end - at - 1);
    const std::size_t textStart = end + 1;
    const std::size_t close = content.find('<', textStart);
    if (close == std::string_view::npos)
        return false;
    text = content.substr(textStart, close - textStart);
    if (text.find('"') != std::string_view::npos)
        return false;
    if (!text.empty() && (text.front() == '\n' || IsBlankOrControl(text.back())))
        return false;
    const std::size_t after = close + 2 + name.size();
    if (content.compare(close, 2, "</") != 0 ||
        content.compare(close + 2, name.size(), name) != 0 || after >= content.size() ||
        content[after] != '>')
        return false;
    at = after + 1;
    return true;
}

// "<name>", "</name>" and the like, built by appending: g++ 12 at -O3 takes
// "<" + std::string(...) for an overlapping copy (-Wrestrict, a false alarm).
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

// How often a text that starts with "<" stands in `text`, in any case.
std::size_t CountTagNoCase(std::string_view text, std::string_view wanted) {
    std::size_t count = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
        if (XmlNamesEqual(text.substr(at, wanted.size()), wanted))
            ++count;
    return count;
}

} // namespace

std::string LineRecord::Value(std::string_view name) const {
    for (const auto& [valueName, text] : m_values)
        if (XmlNamesEqual(valueName, name))
            return XmlUnescape(text);
    return {};
}

std::optional<std::vector<LineRecord>> ReadLineRecords(std::string_view content) {
    std::vector<LineRecord> records;
    std::size_t at = 0;
    while (at < content.size()) {
        if (content.compare(at, kLineOpen.size(), kLineOpen) != 0)
            return std::nullopt;
        at += kLineOpen.size();
        LineRecord record;
        while (content.compare(at, kLineClose.size(), kLineClose) != 0) {
            std::string_view name, text;
            if (!ReadValue(content, at, name, text))
                return std::nullopt;
            record.m_values.emplace_back(name, text);
        }
        at += kLineClose.size();
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<SplitMessage> SplitLastElement(std::string_view message, std::string_view name) {
    const std::string rootOpen = Joined({"<", kRootName, ">"});
    const std::string open = Joined({"<", name, ">"});
    const std::string tail = Joined({"</", name, "></", kRootName, ">"});
    if (!message.starts_with(rootOpen) || !message.ends_with(tail) ||
        CountTagNoCase(message, Joined({"<", name})) != 1)
        return std::nullopt;
    const std::size_t start = message.find(open);
    if (start == std::string_view::npos || start + open.size() > message.size() - tail.size())
        return std::nullopt;
    SplitMessage split;
    split.m_head = Joined({message.substr(0, start), "</", kRootName, ">"});
    split.m_content =
        message.substr(start + open.size(), message.size() - tail.size() - start - open.size());
    return split;
}

} // namespace pontix
