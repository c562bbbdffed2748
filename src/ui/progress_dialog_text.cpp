#include "ui/progress_dialog_text.h"

#include <algorithm>
#include <cstdio>

namespace pontix::ui {

namespace {

template <typename... Args> std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

double Percent(uint64_t current, uint64_t total) {
    return total == 0 ? 0.0 : static_cast<double>(current) * 100.0 / static_cast<double>(total);
}

} // namespace

std::string ProgressElapsedText(double seconds) {
    return Format("%4.1f Seconds ", seconds);
}

std::string ProgressCountLine(double seconds, uint64_t current, uint64_t total) {
    const std::string amount =
        total > 5 ? Format("%lld Mbytes", static_cast<long long>(current * 2)) : std::string();
    return Format("%4.1f Seconds , %3.2f %% %s", seconds, Percent(current, total), amount.c_str());
}

std::string ProgressAmountText(uint64_t size) {
    const double value = static_cast<double>(size);
    if (size == 0)
        return " ";
    if (size < 1024)
        return Format("%d bytes", static_cast<int>(size));
    if (size < 1048576)
        return Format("%.3f Kbytes", value / 1024.0);
    if (size < 1073741824)
        return Format("%.3f Mbytes", value / 1048576.0);
    return Format("%.3f Gbytes", value / 1073741824.0);
}

std::string ProgressTransferLine(double seconds, uint64_t done, uint64_t total, uint64_t itemSize) {
    return Format("%4.1f Seconds , %3.2f %% %s", seconds, Percent(done, total),
                  ProgressAmountText(itemSize).c_str());
}

int ProgressBarPosition(uint64_t current, uint64_t total) {
    if (total == 0)
        return 0;
    return static_cast<int>(std::min<uint64_t>(current, total) * 1000 / total);
}

} // namespace pontix::ui
