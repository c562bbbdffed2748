// The tolerant reader. It reads its input in chunks of at most 1000 bytes and decides, per
// chunk, how much it consumes; other programs depend on exactly how it treats stray quotes,
// blanks before tags and unterminated input, so the steps below are kept as they are.
#include "xml/xml_element.h"
#include "xml/xml_error.h"
#include "xml/xml_escape.h"

#include <algorithm>
#include <string>

namespace pontix {

class XmlReader {
public:
    XmlReader(std::string_view input, XmlInput kind, const XmlErrorLog* errorLog)
        : m_input(input), m_kind(kind), m_errorLog(errorLog) {}

    bool ParseDocument(CXML& root);

private:
    static constexpr size_t kChunk = 1000;
    static constexpr size_t npos = std::string_view::npos;

    std::string_view Chunk() const {
        return m_input.substr(m_pos, std::min(kChunk, m_input.size() - m_pos));
    }
    void Consume(size_t count) { m_pos += count; }

    std::string NextToken(CXML& current);
    void ReadText(std::string& text, bool& quoted, bool& tagMode, std::string& token);
    bool ParseElement(CXML& element, std::string token, int depth);
    static std::string DocumentTagName(const std::string& token);

    std::string_view m_input;
    size_t m_pos = 0;
    XmlInput m_kind;
    const XmlErrorLog* m_errorLog;
};

namespace {

// A byte that may stand between a tag and the next "<" without being kept: blanks, line
// ends and control bytes. Bytes of multi-byte characters are text.
bool IsSeparatorByte(char c) {
    return static_cast<unsigned char>(c) < '!';
}

} // namespace

bool CXML::ParseDocument(std::string_view text, XmlInput kind, const XmlErrorLog* errorLog) {
    XmlReader reader(text, kind, errorLog);
    return reader.ParseDocument(*this);
}

std::string XmlReader::DocumentTagName(const std::string& token) {
    if (token.empty() || token[0] != '<')
        return {};
    const size_t blank = token.find(' ');
    if (blank != npos)
        return token.substr(1, blank - 1);
    if (token.back() != '>')
        return {};
    std::string name = token.substr(1, token.size() - 2);
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

bool XmlReader::ParseDocument(CXML& root) {
    root.m_endOfInput = false;
    std::string token = NextToken(root);
    while (token.size() > 1 && token[1] == '?')
        token = NextToken(root);
    root.m_name = DocumentTagName(token);
    root.m_text.clear();
    if (root.m_endOfInput)
        return false;
    ParseElement(root, std::move(token), 1);
    return true;
}

// One step in text mode: text goes to the current element, a "<" switches to tag mode.
void XmlReader::ReadText(std::string& text, bool& quoted, bool& tagMode, std::string& token) {
    const std::string_view chunk = Chunk();
    if (quoted) {
        const size_t quote = chunk.find('"');
        const size_t take = quote == npos ? chunk.size() : quote + 1;
        text.append(chunk.substr(0, take));
        Consume(take);
        quoted = quote == npos;
    } else {
        const size_t lt = chunk.find('<');
        const size_t quote = chunk.find('"');
        if (lt == 0 || (lt == 1 && IsSeparatorByte(chunk[0]))) {
            Consume(lt + 1);
            tagMode = true;
            token.assign(1, '<');
        } else if (quote == 0) {
            text += '"';
            Consume(1);
            quoted = true;
        } else if (quote == npos) {
            const size_t take = lt == npos ? chunk.size() : lt;
            text.append(chunk.substr(0, take));
            Consume(take);
        } else if (lt == npos || quote < lt) {
            text.append(chunk.substr(0, quote + 1));
            Consume(quote + 1);
            quoted = true;
        } else {
            text.append(chunk.substr(0, lt));
            Consume(lt);
        }
    }
    if (text.size() > 1 && text[0] == '\n')
        text.erase(0, 1);
}

std::string XmlReader::NextToken(CXML& current) {
    std::string token;
    bool tagMode = false;
    bool quoted = false;
    for (;;) {
        const std::string_view chunk = Chunk();
        if (chunk.empty()) {
            current.m_endOfInput = true;
            return tagMode ? token : std::string();
        }
        if (!tagMode) {
            ReadText(current.m_text, quoted, tagMode, token);
            continue;
        }
        // A tag runs to the first ">" that is not inside a double-quoted value.
        const size_t quote = chunk.find('"');
        if (quoted) {
            const size_t take = quote == npos ? chunk.size() : quote + 1;
            token.append(chunk.substr(0, take));
            Consume(take);
            quoted = quote == npos;
            continue;
        }
        const size_t gt = chunk.find('>');
        if (gt != npos && (quote == npos || gt < quote)) {
            token.append(chunk.substr(0, gt + 1));
            Consume(gt + 1);
            return token;
        }
        const size_t take = quote == npos ? chunk.size() : quote + 1;
        token.append(chunk.substr(0, take));
        Consume(take);
        quoted = quote != npos;
    }
}

bool XmlReader::ParseElement(CXML& element, std::string token, int depth) {
    element.Clear();
    if (depth > CXML::kMaxDepth) {
        XmlSetLastError("XML elements nested deeper than " + std::to_string(CXML::kMaxDepth) +
                        " levels");
        return false;
    }
    if (token.empty() || (m_kind == XmlInput::Memory && token.size() == 2))
        token.assign(1, ' ');
    if (token[0] != '<') {
        element.m_name.clear();
        return true;
    }

    const size_t blank = token.find(' ');
    const std::string rawName =
        blank != npos ? token.substr(1, blank - 1)
                      : (token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string());
    if (rawName.empty())
        return false;
    if (rawName[0] == '/') {
        XmlSetLastError("Warning Element Terminator exists without matching initial Block " +
                        rawName);
        if (m_kind == XmlInput::File && m_errorLog)
            m_errorLog->AppendRaw(token + "\n");
    }
    if (token.back() != '>')
        XmlSetLastError("Warning Tag Block is Incomplete");
    token.back() = ' ';
    bool selfClosing = false;
    if (token.size() >= 2 && token[token.size() - 2] == '/') {
        selfClosing = true;
        token[token.size() - 2] = ' ';
    }
    std::string name = rawName;
    if (selfClosing && name.back() == '/')
        name.pop_back();
    element.m_name = name;

    std::string_view rest = XmlTrim(std::string_view(token).substr(1 + rawName.size()));
    bool quotesClosed = true;
    while (rest.size() > 1) {
        const size_t equals = rest.find('=');
        if (equals == npos || equals == 0)
            break;
        const size_t open = rest.find('"', equals + 1);
        const size_t close = open == npos ? npos : rest.find('"', open + 1);
        if (close == npos) {
            quotesClosed = false;
            break;
        }
        element.m_attributes.push_back(
            std::make_unique<CAttribute>(std::string(XmlTrim(rest.substr(0, equals))),
                                         std::string(rest.substr(open + 1, close - open - 1))));
        rest = XmlTrimLeft(rest.substr(close + 1));
    }
    element.SortAppendedAttributes();
    if (!quotesClosed)
        return false;
    if (selfClosing)
        return true;

    const std::string endTag = "</" + name + ">";
    while (!element.m_endOfInput) {
        std::string next = NextToken(element);
        if (next == endTag)
            break;
        if (element.m_endOfInput && next.empty())
            break;
        if (next.size() > 1 && (next[1] == '!' || next[1] == '?'))
            continue;
        auto child = std::make_unique<CXML>();
        if (!ParseElement(*child, std::move(next), depth + 1))
            return false;
        if (!child->m_name.empty())
            element.m_children.push_back(std::move(child));
    }
    std::string& text = element.m_text;
    if (!text.empty() && text.back() == '\n') {
        if (m_kind == XmlInput::Memory)
            text.pop_back();
        else
            text.back() = ' ';
    }
    return true;
}

} // namespace pontix
