#include "platform/version.h"

#include <algorithm>

namespace pontix::platform {

VersionQuad ProgramVersion() {
    return {static_cast<uint16_t>(PONTIX_VERSION_MAJOR),
            static_cast<uint16_t>(PONTIX_VERSION_MINOR),
            static_cast<uint16_t>(PONTIX_VERSION_PATCH), 0};
}

VersionQuad ParseVersionQuad(std::string_view text) {
    VersionQuad version{0, 0, 0, 0};
    if (text.find(',') == std::string_view::npos)
        return version;
    size_t pos = 0;
    for (int part = 0; part < 4 && pos <= text.size(); ++part) {
        const size_t end = std::min(text.find(',', pos), text.size());
        size_t i = pos;
        while (i < end && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        uint32_t value = 0;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
            if (value > 0xFFFF)
                value = 0xFFFF;
            ++i;
        }
        version[static_cast<size_t>(part)] = static_cast<uint16_t>(value);
        pos = end + 1;
    }
    return version;
}

uint64_t VersionNumber(const VersionQuad& version) {
    return (static_cast<uint64_t>(version[0]) << 48) | (static_cast<uint64_t>(version[1]) << 32) |
           (static_cast<uint64_t>(version[2]) << 16) | version[3];
}

} // namespace pontix::platform
