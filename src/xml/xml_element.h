#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {

class XmlErrorLog;

// One attribute of an element. Attributes are read and written back faithfully; nothing
// in the program looks one up.
class CAttribute {
public:
    CAttribute(std::string name, std::string value)
        : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::string& Name() const { return m_name; }
    const std::string& Value() const { return m_value; }
    void SetValue(std::string value) { m_value = std::move(value); }

private:
    std::string m_name;
    std::string m_value;
};

// Where a parse reads from. The file reader differs from the memory reader in three small
// ways (a two-byte tag, the error-log line for a stray end tag, a trailing line feed).
enum class XmlInput { Memory, File };

// One element of a message tree. A parent owns its children and attributes.
class CXML {
public:
    // Elements nested deeper than this fail the parse: the reader recurses once per level
    // and its input comes from other programs and the other PC.
    static constexpr int kMaxDepth = 256;

    explicit CXML(std::string name = {}) : m_name(std::move(name)) {}
    CXML(const CXML&) = delete;
    CXML& operator=(const CXML&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // The text in escaped form.
    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    // After a FindChild walk that ran to the end, the number of children that matched.
    int MatchCount() const { return m_matchCount; }
    bool EndOfInput() const { return m_endOfInput; }

    const std::vector<std::unique_ptr<CXML>>& Children() const { return m_children; }
    // Changes whenever children are dropped (Clear); appending children leaves it as it is,
    // so an index over the children stays valid up to the old count.
    uint64_t ChildrenGeneration() const { return m_childrenGeneration; }
    // Kept in ascending byte order of their names.
    const std::vector<std::unique_ptr<CAttribute>>& Attributes() const { return m_attributes; }

    // Finds a child by name, without regard to case. "Name[n]" asks for the (n+1)-th match
    // and "Name[-2]" for the last; without brackets defaultIndex counts from 1 and -1
    // means the last match.
    CXML* FindChild(std::string_view name, int defaultIndex);
    // Refuses (and records "No Valid Tag Name") a child without a name.
    bool AddChild(std::unique_ptr<CXML> child);
    // Deep copy of name, text, attributes and children.
    std::unique_ptr<CXML> Clone() const;
    // Drops attributes, children and text; keeps the name.
    void Clear();
    // Becomes the other element: its name, text, attributes and children.
    void ReplaceWith(CXML&& other);
    // Hands the children over and keeps none.
    std::vector<std::unique_ptr<CXML>> TakeChildren();

    // Appends the element in the message form: no declaration, no white space between
    // elements, "<A></A>" for an empty element, attribute values trimmed.
    void Serialize(std::string& out) const;

    // Replaces this element by the first element of the text. Returns false when the input
    // ended before a start tag; the outcome of the element parse is in the last-error record.
    bool ParseDocument(std::string_view text, XmlInput kind = XmlInput::Memory,
                       const XmlErrorLog* errorLog = nullptr);

private:
    friend class XmlReader;

    // Sorts attributes appended in input order by name, keeping the last value of a
    // repeated name: O(n log n), where inserting each in its place cost O(n^2) on an element
    // with many attributes.
    void SortAppendedAttributes();

    // Ordered so that no padding falls between members: a listing holds over a hundred
    // thousand elements.
    std::vector<std::unique_ptr<CXML>> m_children;
    std::string m_name;
    std::string m_text;
    std::vector<std::unique_ptr<CAttribute>> m_attributes;
    uint64_t m_childrenGeneration = 0;
    int m_matchCount = -1;
    bool m_endOfInput = false;
};

} // namespace pontix
