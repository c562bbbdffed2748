#include "tools/copy_progress.h"

#include <cstdio>
#include <cstring>

namespace pontix::tools {

std::optional<double> RateFromElapsedText(const std::string& text) {
    double seconds = 0, percent = 0;
    char amount[32] = {}, unit[16] = {};
    if (std::sscanf(text.c_str(), " %lf Seconds , %lf %% %31s %15s", &seconds, &percent, amount,
                    unit) != 4 ||
        seconds <= 0)
        return std::nullopt;
    double value = 0;
    if (std::sscanf(amount, "%lf", &value) != 1 || value < 0)
        return std::nullopt;
    const bool fraction = std::strchr(amount, '.') != nullptr;
    double bytes = 0;
    if (std::strcmp(unit, "bytes") == 0)
        bytes = value;
    else if (fraction && std::strcmp(unit, "Kbytes") == 0)
        bytes = value * 1024.0;
    else if (fraction && std::strcmp(unit, "Mbytes") == 0)
        bytes = value * 1048576.0;
    else if (fraction && std::strcmp(unit, "Gbytes") == 0)
        bytes = value * 1073741824.0;
    else
        return std::nullopt;
    return bytes / 1048576.0 / seconds;
}

std::string FormatProgressLine(const ProgressNotice& notice) {
    std::string line = notice.item.empty() ? std::string("...") : notice.item;
    if (notice.total > 0) {
        const uint64_t current = notice.current > notice.total ? notice.total : notice.current;
        line += "  " + std::to_string(current * 100 / notice.total) + "%";
    }
    if (const auto rate = RateFromElapsedText(notice.elapsedText)) {
        char text[32];
        std::snprintf(text, sizeof text, "  %.1f MB/s", *rate);
        line += text;
    }
    return line;
}

} // namespace pontix::tools
