#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Line records read straight from their text, without building a tree: a listing of many
// thousands of records costs a client far more to parse as a tree than to use.
//
// Only the plain form that LineRecordText and CXMLMsg write is read here: <Line> elements
// holding elements of plain text, and nothing between them. Anything else (blanks between
// tags, attributes, comments, nested or self-closing elements, quotes, a value that starts
// with a line feed or ends with a blank or control byte, which the tolerant reader treats
// in ways of its own) gives nothing, and the caller reads the text with CXMLMsg instead, so
// that both ways always give the same records.
namespace pontix {

class LineRecord {
public:
    // The unescaped text of the record's first value of that name (in any case), "" when
    // it has none: what CXMLMsg::GetValue gives on the record's Line.
    std::string Value(std::string_view name) const;

    // Names and escaped texts in order; they point into the text that was read.
    const std::vector<std::pair<std::string_view, std::string_view>>& Values() const {
        return m_values;
    }

private:
    friend std::optional<std::vector<LineRecord>> ReadLineRecords(std::string_view content);
    std::vector<std::pair<std::string_view, std::string_view>> m_values;
};

// The records of an element's content ("<Line>...</Line><Line>...</Line>"), or nothing when
// the content is not in the plain form. The records point into `content`.
std::optional<std::vector<LineRecord>> ReadLineRecords(std::string_view content);

// A message whose last element is a long record list, cut in two: the message without that
// element, and the element's content.
struct SplitMessage {
    std::string m_head;
    std::string_view m_content;
};

// Cuts the root's last child `name` out of a message text ("<ZEVMSG>...<T8>...</T8></ZEVMSG>")
// when the text is in that plain form and names the element nowhere else; nothing otherwise.
// The content points into `message`.
std::optional<SplitMessage> SplitLastElement(std::string_view message, std::string_view name);

} // namespace pontix
