#include "hosts/listing_order.h"

#include "hosts/file_functions.h"
#include "hosts/path_functions.h"
#include "hosts/size_texts.h"

#include <algorithm>

namespace pontix {

void SortListing(std::vector<CFileItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const CFileItem& a, const CFileItem& b) {
        if (a.m_isFolder != b.m_isFolder)
            return a.m_isFolder;
        return UpperAsciiLess(a.m_name, b.m_name);
    });
}

CFileItem MakeFileItem(std::string name, std::u16string wideName, const platform::FileInfo& info,
                       bool wide) {
    CFileItem item;
    item.m_attributes = info.attributes;
    item.m_name = std::move(name);
    item.m_wideName = std::move(wideName);
    item.m_isFolder = (info.attributes & platform::attr::kDirectory) != 0;
    item.m_isReparsePoint = (info.attributes & platform::attr::kReparsePoint) != 0;
    item.m_size = info.size;
    item.m_sizeText = FormatSizeText(info.size);
    item.m_writeTimeText = LocalTimeText(info.lastWrite);
    if (wide) {
        item.m_timeForm = ItemTimeForm::UnixSeconds;
        item.m_creation = platform::UnixSecondsFromFileTime(info.creation);
        item.m_lastWrite = platform::UnixSecondsFromFileTime(info.lastWrite);
        item.m_lastAccess = platform::UnixSecondsFromFileTime(info.lastAccess);
    } else {
        item.m_timeForm = ItemTimeForm::FileTime;
        item.m_creation = static_cast<int64_t>(info.creation);
        item.m_lastWrite = static_cast<int64_t>(info.lastWrite);
        item.m_lastAccess = static_cast<int64_t>(info.lastAccess);
    }
    return item;
}

void SortNetItems(std::vector<CNetItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const CNetItem& a, const CNetItem& b) {
        return UpperAsciiLess(a.m_name, b.m_name);
    });
}

} // namespace pontix
