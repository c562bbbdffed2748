#pragma once

// The file list's columns as the string table describes them: "Name(W18),Size(R)(W11),..."
// where "(Wn)" gives the width in tens of pixels and "(R)" aligns right.
#include <string>
#include <vector>

namespace pontix::ui {

struct ListColumn {
    std::string m_title; // with its blanks
    int m_width = 0;     // pixels; 0: the title's text width plus 25
    bool m_rightAligned = false;
};

std::vector<ListColumn> ParseColumnLayout(const std::string& layout);

} // namespace pontix::ui
