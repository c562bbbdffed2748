#pragma once

#include <cstdint>
#include <string>

namespace pontix {

// The line a finished copy leaves in the transfer-speed list, for instance
// "[3 folders,12 files   ],[1.500 Kbytes],[ 0.750 Kbytes/Sec],2.00 seconds".
std::string FormatTransferSummary(std::uint64_t folders, std::uint64_t files, std::uint64_t bytes,
                                  std::uint64_t elapsedMs);

// The amount part alone ("[0 bytes],", "[1.500 Kbytes],", ...).
std::string FormatTransferAmount(std::uint64_t bytes);
// The rate part alone ("[ 0.750 Kbytes/Sec]").
std::string FormatTransferRate(std::uint64_t bytes, std::uint64_t elapsedMs);

} // namespace pontix
