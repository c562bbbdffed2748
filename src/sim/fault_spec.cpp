#include "sim/fault_spec.h"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace pontix::sim {

namespace {

struct KindName {
    const char* name;
    FaultKind kind;
    FaultDirection direction;
};

constexpr KindName kKinds[] = {
    {"torn", FaultKind::TornFrame, FaultDirection::Read},
    {"read-timeout", FaultKind::ReadTimeout, FaultDirection::Read},
    {"repeat", FaultKind::RepeatFrame, FaultDirection::Read},
    {"write-retry", FaultKind::WriteRetry, FaultDirection::Write},
    {"lost", FaultKind::LostFrame, FaultDirection::Write},
    {"link-down", FaultKind::LinkDown, FaultDirection::Both},
    {"unplug", FaultKind::Unplug, FaultDirection::Both},
};

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

template <typename T> bool ParseNumber(std::string_view text, T& value) {
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseRate(std::string_view text, double& rate) {
    // from_chars for double is not in every standard library we build with.
    if (text.empty() || text.size() > 32)
        return false;
    std::string copy(text);
    char* end = nullptr;
    rate = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && rate >= 0.0 && rate <= 1.0;
}

} // namespace

const char* FaultKindName(FaultKind kind) {
    for (const KindName& entry : kKinds) {
        if (entry.kind == kind)
            return entry.name;
    }
    return "?";
}

std::optional<FaultSpec> ParseFaultSpec(std::string_view text, std::string& error) {
    auto parts = Split(text, ',');
    FaultSpec spec;
    bool known = false;
    for (const KindName& entry : kKinds) {
        if (parts[0] == entry.name) {
            spec.kind = entry.kind;
            spec.direction = entry.direction;
            known = true;
        }
    }
    if (!known) {
        error = "unknown fault kind '" + std::string(parts[0]) + "'";
        return std::nullopt;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto eq = parts[i].find('=');
        if (eq == std::string_view::npos) {
            error = "expected key=value in '" + std::string(parts[i]) + "'";
            return std::nullopt;
        }
        const std::string_view key = parts[i].substr(0, eq), value = parts[i].substr(eq + 1);
        bool ok = true;
        if (key == "port") {
            ok = value == "A" || value == "B" || value == "both";
            spec.onPort[0] = value != "B";
            spec.onPort[1] = value != "A";
        } else if (key == "dir") {
            ok = value == "read" || value == "write" || value == "both";
            spec.direction = value == "read"    ? FaultDirection::Read
                             : value == "write" ? FaultDirection::Write
                                                : FaultDirection::Both;
        } else if (key == "rate") {
            ok = ParseRate(value, spec.rate);
        } else if (key == "seed") {
            ok = ParseNumber(value, spec.seed);
        } else if (key == "ms") {
            ok = ParseNumber(value, spec.durationMs) && spec.durationMs <= 600000;
        } else {
            ok = false;
        }
        if (!ok) {
            error = "bad fault setting '" + std::string(parts[i]) + "'";
            return std::nullopt;
        }
    }
    return spec;
}

} // namespace pontix::sim
