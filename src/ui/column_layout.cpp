#include "ui/column_layout.h"

#include <cstdlib>

namespace pontix::ui {

std::vector<ListColumn> ParseColumnLayout(const std::string& layout) {
    std::vector<ListColumn> columns;
    int lastWidth = 0;
    std::size_t start = 0;
    while (start <= layout.size()) {
        std::size_t end = layout.find(',', start);
        if (end == std::string::npos)
            end = layout.size();
        std::string part = layout.substr(start, end - start);
        start = end + 1;

        ListColumn column;
        const std::size_t width = part.find("(W");
        if (width != std::string::npos) {
            const std::size_t close = part.find(')', width);
            if (close != std::string::npos) {
                lastWidth = std::atoi(part.substr(width + 2, close - width - 2).c_str()) * 10;
                part.erase(width, close - width + 1);
            }
        }
        column.m_width = lastWidth;
        const std::size_t right = part.find("(R)");
        if (right != std::string::npos) {
            column.m_rightAligned = true;
            part.erase(right, 3);
        }
        column.m_title = part;
        columns.push_back(column);
        if (end == layout.size())
            break;
    }
    return columns;
}

} // namespace pontix::ui
