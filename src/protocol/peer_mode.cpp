#include "protocol/peer_mode.h"

#include <limits>

namespace pontix {

PeerMode PeerModeFromOsClass(std::uint8_t osClass) {
    if (osClass & kOsClassBigEndianBit)
        return PeerMode::BigEndianPosix;
    if (osClass & kOsClassLittleEndianBit)
        return PeerMode::LittleEndianPosix;
    return PeerMode::Windows;
}

std::uint8_t ModeBitsOf(PeerMode mode) {
    switch (mode) {
    case PeerMode::BigEndianPosix:
        return kOsClassBigEndianBit;
    case PeerMode::LittleEndianPosix:
        return kOsClassLittleEndianBit;
    case PeerMode::Windows:
        break;
    }
    return 0;
}

bool UsesSlashPaths(PeerMode mode, PathUse use) {
    if (mode == PeerMode::BigEndianPosix)
        return true;
    return mode == PeerMode::LittleEndianPosix && use == PathUse::Other;
}

namespace {

std::u16string Replace(std::u16string_view path, char16_t from, char16_t to) {
    std::u16string result(path);
    for (char16_t& unit : result)
        if (unit == from)
            unit = to;
    return result;
}

} // namespace

std::u16string ToPeerPath(std::u16string_view path, PeerMode mode, PathUse use) {
    if (!UsesSlashPaths(mode, use))
        return std::u16string(path);
    return Replace(path, u'\\', u'/');
}

std::u16string FromPeerPath(std::u16string_view path, PeerMode mode) {
    if (mode == PeerMode::Windows)
        return std::u16string(path);
    return Replace(path, u'/', u'\\');
}

std::int64_t FileTimeToUnixSeconds(std::uint64_t fileTime) {
    constexpr std::uint64_t kUnitsPerSecond = 10'000'000;
    return static_cast<std::int64_t>(fileTime / kUnitsPerSecond) -
           kFileTimeOf1970 / static_cast<std::int64_t>(kUnitsPerSecond);
}

std::uint64_t UnixSecondsToFileTime(std::int64_t seconds) {
    constexpr std::int64_t kUnitsPerSecond = 10'000'000;
    constexpr std::int64_t kSecondsTo1970 = kFileTimeOf1970 / kUnitsPerSecond;
    if (seconds <= -kSecondsTo1970)
        return 0;
    // Both terms are below 2^63 here, so their sum fits 64 unsigned bits.
    const std::uint64_t since1601 =
        static_cast<std::uint64_t>(seconds) + static_cast<std::uint64_t>(kSecondsTo1970);
    if (since1601 > std::numeric_limits<std::uint64_t>::max() / kUnitsPerSecond)
        return std::numeric_limits<std::uint64_t>::max();
    return since1601 * static_cast<std::uint64_t>(kUnitsPerSecond);
}

std::uint64_t TimeFieldForPeer(std::uint64_t fileTime, PeerMode mode) {
    if (mode == PeerMode::Windows)
        return fileTime;
    return static_cast<std::uint64_t>(FileTimeToUnixSeconds(fileTime));
}

std::uint64_t FileTimeFromPeerField(std::uint64_t field, PeerMode mode) {
    if (mode == PeerMode::Windows)
        return field;
    return UnixSecondsToFileTime(static_cast<std::int64_t>(field));
}

} // namespace pontix
