#pragma once

#include "xml/xml_element.h"
#include "xml/xml_error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {

// The root element of every message.
inline constexpr std::string_view kMessageRootName = "ZEVMSG";

// A ZEVMSG message: the XML text whose root element is ZEVMSG, read and written by tag
// path. A path is element names joined by "/", optionally starting with "/ZEVMSG"; a name
// may carry an index ("Item[2]" is the third Item, "Item[-2]" the last). Paths start at
// the base element: the newest Line while lines are being built, else the current Line
// while lines are being read, else the root.
//
// Texts are bytes (UTF-8 on this platform). A message belongs to one thread at a time.
class CXMLMsg {
public:
    // The error log receives the fragments InsertXML could not attach and the stray end
    // tags LoadFile meets; by default nothing is logged.
    explicit CXMLMsg(XmlErrorLog errorLog = {});
    virtual ~CXMLMsg() = default;
    CXMLMsg(const CXMLMsg&) = delete;
    CXMLMsg& operator=(const CXMLMsg&) = delete;

    // Replaces the tree by the parsed text. Returns the success flag of the last-error
    // record; an empty text gives false and an empty message.
    bool Load(std::string_view text);
    std::string GetXML() const;
    // GetXML with an element already written as text (LineRecordText) added as the root's
    // last child.
    std::string GetXMLWith(std::string_view lastChild) const;
    // Back to "<ZEVMSG></ZEVMSG>".
    void Reset();

    // Sets the element's whole text (escaped), creating missing elements. An empty value
    // changes nothing unless force is set. Returns false when the path is invalid.
    bool SetValue(std::string_view path, std::string_view value, bool force = false);
    bool SetIntValue(std::string_view path, int value, bool force = false);
    // The unescaped text, or "" when the path does not resolve (nothing is created).
    std::string GetValue(std::string_view path);
    int GetIntValue(std::string_view path);

    // Makes sure the element exists, then InsertXML.
    bool SetXML(std::string_view path, std::string_view fragment);
    // Attaches the parsed fragment under the element at the path (not created): the
    // children of a ZEVMSG fragment, else its first element. Failures to attach are
    // written to the error log.
    bool InsertXML(std::string_view path, std::string_view fragment);
    // The same without the error log.
    void InsertXMLWithoutLog(std::string_view path, std::string_view fragment);

    // Loads the element at the path into target, whose root then is that element. When the
    // path does not resolve, target is Reset and false is returned.
    bool GetSubMsg(std::string_view path, CXMLMsg& target);
    // GetSubMsg that moves the element into target instead of copying it; the element stays
    // here, empty. For a message that is read once and dropped.
    bool TakeSubMsg(std::string_view path, CXMLMsg& target);
    // SetXML(path, source.GetXML()) without writing the source out and reading it again: the
    // source's tree moves under the element, and the source is left as after Reset.
    bool SetSubMsg(std::string_view path, CXMLMsg&& source);

    bool LoadFile(const std::string& fileName);
    // "" means the file the last LoadFile read. The file is replaced whole or not at all.
    bool SaveFile(const std::string& fileName = {});

    // Line records: lists of records as Line elements under the root.
    void NewLine();
    void EndLines() { m_buildingLines = false; }
    int GetLineCount() const;
    int ResetLines();
    void NextLine() { ++m_currentLine; }
    bool IsLinesEnd() const;
    int CurrentLine() const { return m_currentLine; }

    // Wraps the tree in a ZEVMSG root when its root has another name.
    void EnsureRoot();

    // When clear, Load wraps a text that does not begin with "<ZEVMSG>". Set at
    // construction; GetSubMsg leaves its target clear.
    bool IsVerbatim() const { return m_verbatim; }
    void SetVerbatim(bool verbatim) { m_verbatim = verbatim; }

    CXML& Root() { return m_root; }
    const CXML& Root() const { return m_root; }
    const XmlErrorLog& ErrorLog() const { return m_errorLog; }

private:
    CXML* BaseElement();
    CXML* ResolvePath(std::string_view path, bool create);
    bool Insert(std::string_view path, std::string_view fragment, bool logFailure);
    // The root's Line children in order. Kept across calls so that walking a list of n
    // records costs O(n), not O(n^2): it is extended by the children appended since the
    // last call and rebuilt when the root's children were dropped.
    const std::vector<CXML*>& Lines() const;

    struct LineIndex {
        uint64_t generation = 0;
        size_t scanned = 0;
        std::vector<CXML*> lines;
    };

    bool m_buildingLines = false;
    int m_currentLine = 0;
    CXML m_root{"ZEVMSG"};
    bool m_verbatim = true;
    // The file the last LoadFile read, where SaveFile without a name writes.
    std::string m_sourceFileName;
    XmlErrorLog m_errorLog;
    mutable LineIndex m_lineIndex;
};

} // namespace pontix
