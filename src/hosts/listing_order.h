#pragma once

#include "hosts/host_items.h"

#include <vector>

namespace pontix {

// The order of every folder listing: folders first, then files, each in ascending byte order
// of the upper-cased name; equal names keep their arrival order.
void SortListing(std::vector<CFileItem>& items);

} // namespace pontix
