#include "hosts/size_texts.h"

#include <cstdio>

namespace pontix {

namespace {

std::string PrintF(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void EraseAll(std::string& text, std::string_view what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// Adds one to a text of decimal digits.
std::string IncrementDigits(std::string digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

std::string InsertCommas(const std::string& digits) {
    if (digits.size() <= 3)
        return digits;
    std::string grouped;
    const size_t lead = digits.size() % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i + 3 - lead) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

std::string FormatSizeText(uint64_t bytes) {
    constexpr uint64_t kKb = 1024;
    constexpr uint64_t kMb = kKb * 1024;
    constexpr uint64_t kGb = kMb * 1024;
    if (bytes < kKb)
        return std::to_string(bytes) + " B";
    std::string text;
    const double value = static_cast<double>(bytes);
    if (bytes < kMb)
        text = PrintF("%.3f KB", value / kKb);
    else if (bytes < kGb)
        text = PrintF("%.3f MB", value / kMb);
    else
        text = PrintF("%.3f GB", value / kGb);
    EraseAll(text, ".000");
    return text;
}

std::string FormatSizeUnits(double value, int maxSteps) {
    const char* unit = "B";
    if (maxSteps > 0) {
        static const char* const kUnits[] = {"KB", "MB", "GB"};
        value /= 1024;
        int steps = 1;
        unit = kUnits[0];
        while (value > 1024 && steps < maxSteps && steps < 3) {
            value /= 1024;
            unit = kUnits[steps];
            ++steps;
        }
    }
    const std::string printed = PrintF("%f", value);
    if (std::string_view(unit) == "GB")
        return GroupDigits(printed, 3) + " GB";
    return GroupDigits(printed, 0) + " " + unit;
}

std::string GroupDigits(std::string_view text, int decimals) {
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    std::string integer(text.substr(0, point));
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);

    std::string taken;
    if (decimals > 0) {
        taken = std::string(fraction.substr(0, static_cast<size_t>(decimals)));
        if (taken.size() == static_cast<size_t>(decimals) && taken.back() == '0')
            taken.pop_back();
    }
    if (taken.empty() && !fraction.empty() && fraction.front() != '0')
        integer = IncrementDigits(integer.empty() ? "0" : integer);

    std::string result = sign + InsertCommas(integer);
    if (!taken.empty())
        result += "." + taken;
    return result;
}

} // namespace pontix
