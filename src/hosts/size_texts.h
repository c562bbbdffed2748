#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The size texts of listings, drives and confirmations.
namespace pontix {

// "%d B" below 1 KiB, else KB, MB or GB with three decimals, ".000" left out.
std::string FormatSizeText(uint64_t bytes);

// `value` bytes divided by 1024 up to `maxSteps` times (while above 1024), with thousands
// commas: "1,000 MB", "10 MB", "1.50 GB".
std::string FormatSizeUnits(double value, int maxSteps);

// A "%f" text with thousands commas and `decimals` fraction digits (a last digit "0" is left
// out; with none left a non-zero first fraction digit rounds the integer part up).
std::string GroupDigits(std::string_view text, int decimals);

} // namespace pontix
