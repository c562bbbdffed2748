#pragma once

#include <string>
#include <string_view>

namespace pontix {

// Line records written straight out as text: the element that CXMLMsg would write for a
// list built with NewLine and SetValue (each value forced) and moved under an element with
// SetSubMsg, without the tree in between. A listing of many thousands of records is sent
// once and never read here, so building its tree first only costs time and memory.
class LineRecordText {
public:
    // Starts the next record.
    void NewLine();
    // Adds a value (escaped) to the record started last.
    void Add(std::string_view name, std::string_view value);
    // The element `name` holding every record, e.g. "<T8><Line>...</Line></T8>"; the
    // records are handed over, and the object is empty again.
    std::string TakeElement(std::string_view name);

private:
    void CloseLine();

    std::string m_text;
    bool m_lineOpen = false;
};

} // namespace pontix
