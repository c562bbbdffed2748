#include "ui/file_list_sort.h"

#include <QString>
#include <cstdlib>

namespace pontix::ui {
namespace {

int CompareText(const std::string& a, const std::string& b) {
    return QString::compare(QString::fromStdString(a), QString::fromStdString(b),
                            Qt::CaseInsensitive);
}

int Sign(std::int64_t value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

const std::string& FileColumnText(const ListRow& row, int column) {
    switch (column) {
    case 2:
        return row.m_typeText;
    case 3:
        return row.m_writeTimeText;
    default:
        return row.m_name;
    }
}

int CompareDrives(const ListRow& a, const ListRow& b, int column) {
    switch (column) {
    case 1: {
        const int type = CompareText(a.m_typeText, b.m_typeText);
        return type != 0 ? type : CompareText(a.m_name, b.m_name);
    }
    case 2:
        return Sign(SizeTextValue(a.m_sizeText) - SizeTextValue(b.m_sizeText));
    case 3:
        return Sign(SizeTextValue(a.m_freeSizeText) - SizeTextValue(b.m_freeSizeText));
    default:
        return CompareText(a.m_name, b.m_name);
    }
}

} // namespace

std::int64_t SizeTextValue(const std::string& text) {
    std::string number;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != ' '; ++i)
        if (text[i] != ',')
            number += text[i];
    // The listing's sizes carry decimals ("1.907 MB").
    const double value = std::strtod(number.c_str(), nullptr);
    double unit = 1;
    if (i + 1 < text.size()) {
        switch (text[i + 1]) {
        case 'K':
            unit = 1e3;
            break;
        case 'M':
            unit = 1e6;
            break;
        case 'G':
            unit = 1e9;
            break;
        default:
            break;
        }
    }
    return static_cast<std::int64_t>(value * unit + 0.5);
}

int CompareRows(const ListRow& a, const ListRow& b, int column) {
    if (a.m_kind == 'D' && b.m_kind == 'D')
        return CompareDrives(a, b, column);
    if (a.m_kind == 'N' && b.m_kind == 'N')
        return column == 1 ? CompareText(a.m_comment, b.m_comment)
                           : CompareText(a.m_name, b.m_name);
    if (column == 1) {
        if (a.m_isFolder && b.m_isFolder)
            return CompareText(a.m_name, b.m_name);
        const std::int64_t left = a.m_isFolder ? -1 : SizeTextValue(a.m_sizeText);
        const std::int64_t right = b.m_isFolder ? -1 : SizeTextValue(b.m_sizeText);
        return Sign(left - right);
    }
    // Folder texts carry nine blanks in front, so folders lead in ascending order.
    const std::string padding(9, ' ');
    const std::string left = (a.m_isFolder ? padding : "") + FileColumnText(a, column);
    const std::string right = (b.m_isFolder ? padding : "") + FileColumnText(b, column);
    return CompareText(left, right);
}

} // namespace pontix::ui
