#include "ui/file_list_sort.h"

#include <QString>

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
    std::string digits;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != ' '; ++i)
        if (text[i] != ',')
            digits += text[i];
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    const std::string unit = i < text.size() ? text.substr(i + 1) : std::string();
    if (!unit.empty()) {
        switch (unit.front()) {
        case 'K':
            return value * 1000;
        case 'M':
            return value * 1000 * 1000;
        case 'G':
            return value * 1000 * 1000 * 1000;
        default:
            break;
        }
    }
    return value;
}

int CompareRows(const ListRow& a, const ListRow& b, int column) {
    if (a.m_kind == 'D' && b.m_kind == 'D')
        return CompareDrives(a, b, column);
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
