#include "xml/xml_message.h"

#include "xml/xml_escape.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace pontix {

namespace {

constexpr std::string_view kRootName = kMessageRootName;

// Splits a tag path into element names, the first always ZEVMSG.
bool SplitPath(std::string_view path, std::vector<std::string_view>& names) {
    if (path.empty()) {
        XmlSetLastError("TagName should not be empty string");
        return false;
    }
    if (path.back() == '/') {
        XmlSetLastError("TagName format error");
        return false;
    }
    names.clear();
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (names.size() >= 2 && names[0].empty() && names[1] != kRootName) {
        XmlSetLastError("The root tag should be \"/" + std::string(kRootName) + "\"");
        return false;
    }
    if (names[0].empty())
        names.erase(names.begin());
    else
        names.insert(names.begin(), kRootName);
    return true;
}

// strtol with the range of the target type; non-numeric text gives 0, as atoi does.
long long ParseNumber(const std::string& text, long long low, long long high) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value < low ? low : value > high ? high : value;
}

// Moves a tree under the target: the children of a ZEVMSG tree, any other tree whole. Stops
// at the first element the target refuses.
bool AttachTree(CXML& target, CXML&& tree) {
    if (tree.Name() != kRootName) {
        auto moved = std::make_unique<CXML>();
        moved->ReplaceWith(std::move(tree));
        return target.AddChild(std::move(moved));
    }
    for (auto& child : tree.TakeChildren())
        if (!target.AddChild(std::move(child)))
            return false;
    return true;
}

} // namespace

CXMLMsg::CXMLMsg(XmlErrorLog errorLog) : m_errorLog(std::move(errorLog)) {}

bool CXMLMsg::Load(std::string_view text) {
    XmlClearLastError();
    if (text.empty()) {
        Reset();
        XmlSetLastErrorText("Loaded XML string is empty");
        return false;
    }
    std::string wrapped;
    if (!m_verbatim && text.size() > 8 && text.substr(0, 8) != "<ZEVMSG>") {
        wrapped = "<ZEVMSG>" + std::string(text) + "</ZEVMSG>";
        text = wrapped;
    }
    try {
        m_root.Clear();
        m_root.ParseDocument(text);
    } catch (const std::exception&) {
        // Only an allocation failure gets here; the tree keeps what was parsed.
        XmlSetLastError("Out of memory while reading XML");
    }
    ResetLines();
    return XmlLastSucceeded();
}

std::string CXMLMsg::GetXML() const {
    std::string out;
    m_root.Serialize(out);
    return out;
}

std::string CXMLMsg::GetXMLWith(std::string_view lastChild) const {
    std::string out;
    m_root.Serialize(out);
    // The root's own end tag closes the text: the child goes just before it.
    out.insert(out.size() - m_root.Name().size() - 3, lastChild);
    return out;
}

void CXMLMsg::Reset() {
    Load("<ZEVMSG></ZEVMSG>");
}

CXML* CXMLMsg::BaseElement() {
    const std::vector<CXML*>& lines = Lines();
    if (m_buildingLines && !lines.empty())
        return lines.back();
    if (m_currentLine >= 1 && static_cast<size_t>(m_currentLine) <= lines.size())
        return lines[static_cast<size_t>(m_currentLine) - 1];
    return &m_root;
}

CXML* CXMLMsg::ResolvePath(std::string_view path, bool create) {
    std::vector<std::string_view> names;
    if (!SplitPath(path, names))
        return nullptr;
    CXML* parent = BaseElement();
    for (size_t i = 1; i < names.size(); ++i) {
        const std::string_view name = names[i];
        CXML* child = parent->FindChild(name, 1);
        if (!child) {
            if (!create)
                return nullptr;
            const size_t open = name.find('[');
            const bool indexed =
                open != std::string_view::npos && name.find(']') != std::string_view::npos;
            const std::string baseName(indexed ? name.substr(0, open) : name);
            int count = 1;
            if (indexed) {
                const size_t last = name.size() - 1;
                const std::string digits(open + 1 < last ? name.substr(open + 1, last - open - 1)
                                                         : std::string_view());
                const int index = static_cast<int>(ParseNumber(digits, INT_MIN, INT_MAX));
                // Only "[-2]" (append one) and real positions can be created; "[-1]" and
                // other negative indexes name nothing that could be made.
                if (index != -2) {
                    if (index < 0 || index >= 1'000'000)
                        return nullptr;
                    count = index + 1 - parent->MatchCount();
                }
            }
            for (int made = 0; made < count; ++made) {
                auto element = std::make_unique<CXML>(baseName);
                child = element.get();
                if (!parent->AddChild(std::move(element)))
                    return nullptr;
            }
            if (count < 1)
                return nullptr;
        }
        parent = child;
    }
    return parent;
}

bool CXMLMsg::SetValue(std::string_view path, std::string_view value, bool force) {
    if (value.empty() && !force)
        return true;
    CXML* element = ResolvePath(path, true);
    if (!element)
        return false;
    element->SetText(XmlEscape(value));
    return true;
}

bool CXMLMsg::SetIntValue(std::string_view path, int value, bool force) {
    return SetValue(path, std::to_string(value), force);
}

std::string CXMLMsg::GetValue(std::string_view path) {
    const CXML* element = ResolvePath(path, false);
    return element ? XmlUnescape(element->Text()) : std::string();
}

int CXMLMsg::GetIntValue(std::string_view path) {
    return static_cast<int>(ParseNumber(GetValue(path), INT_MIN, INT_MAX));
}

bool CXMLMsg::SetXML(std::string_view path, std::string_view fragment) {
    SetValue(path, "", true);
    return InsertXML(path, fragment);
}

bool CXMLMsg::Insert(std::string_view path, std::string_view fragment, bool logFailure) {
    CXML* target = ResolvePath(path, false);
    if (!target) {
        XmlSetLastError("Tag not found");
        return false;
    }
    CXML parsed;
    parsed.ParseDocument(fragment);
    const bool attached = AttachTree(*target, std::move(parsed));
    if (!attached && logFailure) {
        m_errorLog.AppendEntry(path);
        m_errorLog.AppendEntry(fragment);
    }
    return attached;
}

bool CXMLMsg::InsertXML(std::string_view path, std::string_view fragment) {
    return Insert(path, fragment, true);
}

void CXMLMsg::InsertXMLWithoutLog(std::string_view path, std::string_view fragment) {
    Insert(path, fragment, false);
}

bool CXMLMsg::GetSubMsg(std::string_view path, CXMLMsg& target) {
    const CXML* element = ResolvePath(path, false);
    if (!element) {
        target.Reset();
        return false;
    }
    // A copy of the element, not its text read again: a listing of ten thousand lines is
    // otherwise written out and parsed once more.
    XmlClearLastError();
    std::unique_ptr<CXML> copy = element->Clone();
    target.m_root.ReplaceWith(std::move(*copy));
    target.ResetLines();
    target.m_verbatim = false;
    return true;
}

bool CXMLMsg::TakeSubMsg(std::string_view path, CXMLMsg& target) {
    CXML* element = ResolvePath(path, false);
    // The root cannot leave its own message: it is copied.
    if (!element || element == &m_root)
        return GetSubMsg(path, target);
    XmlClearLastError();
    const std::string name = element->Name();
    target.m_root.ReplaceWith(std::move(*element));
    element->SetName(name);
    target.ResetLines();
    target.m_verbatim = false;
    ResetLines();
    return true;
}

bool CXMLMsg::SetSubMsg(std::string_view path, CXMLMsg&& source) {
    SetValue(path, "", true);
    CXML* target = ResolvePath(path, false);
    if (!target) {
        XmlSetLastError("Tag not found");
        return false;
    }
    const bool attached = AttachTree(*target, std::move(source.m_root));
    source.Reset();
    if (!attached)
        m_errorLog.AppendEntry(path);
    return attached;
}

bool CXMLMsg::LoadFile(const std::string& fileName) {
    XmlClearLastError();
    if (fileName.empty()) {
        XmlSetLastError("Input XML file name is empty");
        return false;
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        XmlSetLastError("Fail to open input XML file");
        return false;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        XmlSetLastError("Fail to open input XML file");
        return false;
    }
    try {
        m_root.Clear();
        m_sourceFileName = fileName;
        m_root.ParseDocument(content, XmlInput::File, &m_errorLog);
    } catch (const std::exception&) {
        XmlSetLastError("Out of memory while reading XML");
    }
    return XmlLastSucceeded();
}

bool CXMLMsg::SaveFile(const std::string& fileName) {
    const std::filesystem::path target = fileName.empty() ? m_sourceFileName : fileName;
    if (target.empty())
        return false;
    // Written beside the target and renamed over it, so a full disk never leaves half a file.
    std::filesystem::path temporary = target;
    std::string temporaryName(1, '.');
    temporaryName.append(target.filename().string()).append(".xml-tmp");
    temporary.replace_filename(temporaryName);
    const std::string text = GetXML();
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

void CXMLMsg::NewLine() {
    m_root.AddChild(std::make_unique<CXML>("Line"));
    m_buildingLines = true;
}

const std::vector<CXML*>& CXMLMsg::Lines() const {
    const auto& children = m_root.Children();
    LineIndex& index = m_lineIndex;
    if (index.generation != m_root.ChildrenGeneration() || index.scanned > children.size()) {
        index.generation = m_root.ChildrenGeneration();
        index.scanned = 0;
        index.lines.clear();
    }
    for (; index.scanned < children.size(); ++index.scanned) {
        const std::string& name = children[index.scanned]->Name();
        if (name.size() == 4 && (name[0] == 'L' || name[0] == 'l') &&
            (name[1] == 'I' || name[1] == 'i') && (name[2] == 'N' || name[2] == 'n') &&
            (name[3] == 'E' || name[3] == 'e'))
            index.lines.push_back(children[index.scanned].get());
    }
    return index.lines;
}

int CXMLMsg::GetLineCount() const {
    return static_cast<int>(Lines().size());
}

int CXMLMsg::ResetLines() {
    const int count = GetLineCount();
    m_currentLine = count > 0 ? 1 : 0;
    return count;
}

bool CXMLMsg::IsLinesEnd() const {
    return m_currentLine <= 0 || static_cast<size_t>(m_currentLine) > Lines().size();
}

void CXMLMsg::EnsureRoot() {
    if (m_root.Name() != kRootName)
        Load("<ZEVMSG>" + GetXML() + "</ZEVMSG>");
}

} // namespace pontix
