#include "xml/line_record_text.h"

#include "xml/xml_escape.h"

#include <utility>

namespace pontix {

void LineRecordText::CloseLine() {
    if (m_lineOpen)
        m_text += "</Line>";
    m_lineOpen = false;
}

void LineRecordText::NewLine() {
    CloseLine();
    m_text += "<Line>";
    m_lineOpen = true;
}

void LineRecordText::Add(std::string_view name, std::string_view value) {
    m_text += '<';
    m_text += name;
    m_text += '>';
    m_text += XmlEscape(value);
    m_text += "</";
    m_text += name;
    m_text += '>';
}

std::string LineRecordText::TakeElement(std::string_view name) {
    CloseLine();
    std::string element;
    element.reserve(m_text.size() + 2 * name.size() + 5);
    element += '<';
    element += name;
    element += '>';
    element += m_text;
    element += "</";
    element += name;
    element += '>';
    m_text = std::string();
    return element;
}

} // namespace pontix
