#include "hosts/listing_order.h"

#include "hosts/path_functions.h"

#include <algorithm>

namespace pontix {

void SortListing(std::vector<CFileItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const CFileItem& a, const CFileItem& b) {
        if (a.m_isFolder != b.m_isFolder)
            return a.m_isFolder;
        return UpperAscii(a.m_name) < UpperAscii(b.m_name);
    });
}

} // namespace pontix
