#include "pipe/transfer_summary.h"

#include <cstdio>

namespace pontix {

namespace {

template <typename... Args> std::string Format(const char* format, Args... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

constexpr std::uint64_t kKilo = 1024;
constexpr std::uint64_t kMega = 1048576;
constexpr std::uint64_t kGiga = 1073741824;

} // namespace

std::string FormatTransferAmount(std::uint64_t bytes) {
    if (bytes < kKilo)
        return Format("[%d bytes],", static_cast<int>(bytes));
    if (bytes < kMega)
        return Format("[%.3f Kbytes],", static_cast<double>(bytes) / kKilo);
    if (bytes >= kGiga)
        return Format("[%.3f Gbytes],", static_cast<double>(bytes) / kGiga);
    return Format("[%.3f Mbytes],", static_cast<double>(bytes) / kMega);
}

std::string FormatTransferRate(std::uint64_t bytes, std::uint64_t elapsedMs) {
    if (elapsedMs == 0)
        elapsedMs = 1;
    const float perMs = static_cast<float>(bytes) * 1000.0f / static_cast<float>(elapsedMs);
    const float megabytes = perMs / static_cast<float>(kMega);
    if (megabytes >= 1.0f)
        return Format("[ %.3f Mbytes/Sec]", static_cast<double>(megabytes));
    return Format("[ %.3f Kbytes/Sec]", static_cast<double>(perMs / static_cast<float>(kKilo)));
}

std::string FormatTransferSummary(std::uint64_t folders, std::uint64_t files, std::uint64_t bytes,
                                  std::uint64_t elapsedMs) {
    if (elapsedMs == 0)
        elapsedMs = 1;
    const std::string counts =
        Format("%d folders,%d files ", static_cast<int>(folders), static_cast<int>(files));
    return Format("[%-20s],%s%s,%.2f seconds", counts.c_str(), FormatTransferAmount(bytes).c_str(),
                  FormatTransferRate(bytes, elapsedMs).c_str(),
                  static_cast<double>(elapsedMs) / 1000.0);
}

} // namespace pontix
