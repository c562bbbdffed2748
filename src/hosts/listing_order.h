#pragma once

#include "hosts/host_items.h"
#include "platform/file_attributes.h"

#include <string>
#include <vector>

namespace pontix {

// The order of every folder listing: folders first, then files, each in ascending byte order
// of the upper-cased name; equal names keep their arrival order.
void SortListing(std::vector<CFileItem>& items);

// The listing record of one entry; `wide` listings count times in Unix seconds.
CFileItem MakeFileItem(std::string name, std::u16string wideName, const platform::FileInfo& info,
                       bool wide);

// The order of the network listings: ascending byte order of the upper-cased name, equal
// names in their arrival order.
void SortNetItems(std::vector<CNetItem>& items);

} // namespace pontix
