#include "sysinfo/byte_size_text.h"

#include <cstdio>

namespace pontix {

std::string ShortByteSizeText(std::uint64_t bytes) {
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof(text), "%llu bytes", static_cast<unsigned long long>(bytes));
        return text;
    }
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    // Hundredths of the unit, kept in integers so the digits are cut exactly.
    std::uint64_t whole = bytes / 1024;
    std::uint64_t rest = bytes % 1024;
    while (whole >= 1024 && unit < 5) {
        rest = whole % 1024;
        whole /= 1024;
        ++unit;
    }
    const std::uint64_t hundredths = rest * 100 / 1024;
    if (whole >= 100)
        std::snprintf(text, sizeof(text), "%llu %s", static_cast<unsigned long long>(whole),
                      kUnits[unit]);
    else if (whole >= 10)
        std::snprintf(text, sizeof(text), "%llu.%llu %s", static_cast<unsigned long long>(whole),
                      static_cast<unsigned long long>(hundredths / 10), kUnits[unit]);
    else
        std::snprintf(text, sizeof(text), "%llu.%02llu %s", static_cast<unsigned long long>(whole),
                      static_cast<unsigned long long>(hundredths), kUnits[unit]);
    return text;
}

} // namespace pontix
