#include "xml/xml_element.h"

#include "xml/xml_error.h"
#include "xml/xml_escape.h"

#include <algorithm>
#include <cstdlib>

namespace pontix {

namespace {

// atoi without its undefined behaviour on overflow.
int ParseIndex(std::string_view digits) {
    const std::string text(digits);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, -1000000000LL, 1000000000LL));
}

} // namespace

CXML* CXML::FindChild(std::string_view name, int defaultIndex) {
    int index = defaultIndex;
    std::string_view wanted = name;
    const size_t open = name.find('[');
    if (open != std::string_view::npos && name.find(']') != std::string_view::npos) {
        const size_t last = name.size() - 1;
        index = ParseIndex(open + 1 < last ? name.substr(open + 1, last - open - 1) : "") + 1;
        wanted = name.substr(0, open);
    }
    int count = 0;
    CXML* lastMatch = nullptr;
    for (const auto& child : m_children) {
        if (!XmlNamesEqual(child->m_name, wanted))
            continue;
        ++count;
        lastMatch = child.get();
        if (index != -1 && count == index)
            return lastMatch;
    }
    m_matchCount = count;
    return index == -1 ? lastMatch : nullptr;
}

bool CXML::AddChild(std::unique_ptr<CXML> child) {
    if (!child || child->m_name.empty()) {
        XmlSetLastError("No Valid Tag Name");
        return false;
    }
    m_children.push_back(std::move(child));
    return true;
}

void CXML::SortAppendedAttributes() {
    std::stable_sort(m_attributes.begin(), m_attributes.end(),
                     [](const std::unique_ptr<CAttribute>& a,
                        const std::unique_ptr<CAttribute>& b) { return a->Name() < b->Name(); });
    // Within a run of equal names the last one read carries the value.
    size_t kept = 0;
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        const bool lastOfRun =
            i + 1 == m_attributes.size() || m_attributes[i + 1]->Name() != m_attributes[i]->Name();
        if (lastOfRun)
            m_attributes[kept++] = std::move(m_attributes[i]);
    }
    m_attributes.resize(kept);
}

std::unique_ptr<CXML> CXML::Clone() const {
    auto copy = std::make_unique<CXML>(m_name);
    copy->m_text = m_text;
    for (const auto& attribute : m_attributes)
        copy->m_attributes.push_back(std::make_unique<CAttribute>(*attribute));
    for (const auto& child : m_children)
        copy->m_children.push_back(child->Clone());
    return copy;
}

void CXML::Clear() {
    m_attributes.clear();
    m_children.clear();
    ++m_childrenGeneration;
    m_text.clear();
}

void CXML::ReplaceWith(CXML&& other) {
    m_name = std::move(other.m_name);
    m_text = std::move(other.m_text);
    m_attributes = std::move(other.m_attributes);
    m_children = std::move(other.m_children);
    ++m_childrenGeneration;
    other.Clear();
}

std::vector<std::unique_ptr<CXML>> CXML::TakeChildren() {
    std::vector<std::unique_ptr<CXML>> children = std::move(m_children);
    m_children.clear();
    ++m_childrenGeneration;
    return children;
}

void CXML::Serialize(std::string& out) const {
    out += '<';
    out += m_name;
    for (const auto& attribute : m_attributes) {
        out += ' ';
        out += attribute->Name();
        out += "=\"";
        out += XmlTrim(attribute->Value());
        out += '"';
    }
    out += '>';
    out += m_text;
    for (const auto& child : m_children)
        child->Serialize(out);
    out += "</";
    out += m_name;
    out += '>';
}

} // namespace pontix
