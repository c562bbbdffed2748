#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pontix::tools {

// One progress notice of a copy.
struct ProgressNotice {
    std::string item;        // the item being copied
    std::string elapsedText; // "  3.5 Seconds , 42.00 % 12.000 Mbytes"
    uint64_t total = 0;      // the bar: current of total (1000)
    uint64_t current = 0;
};

// The transfer rate in MB/s (2^20 bytes) that an elapsed-time text tells: seconds and the
// amount done. Nothing when the text carries no byte amount (the bar of a count of items
// shows whole "Mbytes" without decimals, which are not bytes moved) or no time yet.
std::optional<double> RateFromElapsedText(const std::string& text);

// "<item>  42%  12.3 MB/s" (the rate left out when unknown).
std::string FormatProgressLine(const ProgressNotice& notice);

} // namespace pontix::tools
