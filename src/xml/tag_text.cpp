#include "xml/tag_text.h"

namespace pontix {

namespace {

struct TagSpan {
    size_t start = 0;      // the "<"
    size_t valueStart = 0; // just past "<tag>"
    size_t valueEnd = 0;   // the "<" of "</tag>"
    size_t end = 0;        // just past "</tag>"
};

bool FindSpan(std::string_view message, std::string_view tag, TagSpan& span) {
    std::string open(1, '<');
    open.append(tag).push_back('>');
    std::string close("</");
    close.append(tag).push_back('>');
    const size_t start = message.find(open);
    const size_t valueEnd = message.find(close);
    if (start == std::string_view::npos || valueEnd == std::string_view::npos ||
        valueEnd < start + open.size())
        return false;
    span = {start, start + open.size(), valueEnd, valueEnd + close.size()};
    return true;
}

} // namespace

std::string GetTagText(std::string_view message, std::string_view tag) {
    TagSpan span;
    if (!FindSpan(message, tag, span))
        return {};
    return std::string(message.substr(span.valueStart, span.valueEnd - span.valueStart));
}

bool TakeTagText(std::string& message, std::string_view tag, std::string& text, bool blank) {
    TagSpan span;
    if (!FindSpan(message, tag, span)) {
        text.clear();
        return false;
    }
    text = message.substr(span.valueStart, span.valueEnd - span.valueStart);
    if (blank)
        message.replace(span.start, span.end - span.start, span.end - span.start, ' ');
    return true;
}

bool FindTagText(std::string_view buffer, std::string_view tag, std::string& text, size_t& offset) {
    TagSpan span;
    if (!FindSpan(buffer, tag, span)) {
        text.clear();
        return false;
    }
    text = buffer.substr(span.valueStart, span.valueEnd - span.valueStart);
    offset = span.end;
    return true;
}

} // namespace pontix
