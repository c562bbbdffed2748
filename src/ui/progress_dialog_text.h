#pragma once

// The lines of the progress dialog: elapsed time, share done and amount.
#include <cstdint>
#include <string>

namespace pontix::ui {

// "%4.1f Seconds ": the elapsed time alone.
std::string ProgressElapsedText(double seconds);
// An item of `total` items: "%4.1f Seconds , %3.2f %% %s", the amount "%d Mbytes" of
// current x 2 when there are more than five items, else empty.
std::string ProgressCountLine(double seconds, uint64_t current, uint64_t total);
// A file's size in bytes, Kbytes, Mbytes or Gbytes; a single blank for 0.
std::string ProgressAmountText(uint64_t size);
// A file transfer `done` of `total` bytes of a file of `itemSize` bytes.
std::string ProgressTransferLine(double seconds, uint64_t done, uint64_t total, uint64_t itemSize);
// The bar position (0..1000) of current of total; 0 when total is 0.
int ProgressBarPosition(uint64_t current, uint64_t total);

} // namespace pontix::ui
