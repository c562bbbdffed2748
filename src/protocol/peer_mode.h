#pragma once

// The peer mode: how the other side writes integers, paths and times. A Windows-class
// peer (this program on Linux too) is mode 3; modes 16 and 32 are peers of other
// platforms with `/` paths, which this program understands but never imitates.

#include "protocol/byte_reader.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pontix {

enum class PeerMode : std::uint8_t {
    Windows = 3,            // little-endian, `\` paths, local FILETIME
    BigEndianPosix = 16,    // big-endian fields, `/` paths, seconds since 1970, ErrStr tails
    LittleEndianPosix = 32, // little-endian, `/` paths, seconds since 1970
};

// The OS class bits that name the modes 16 and 32.
inline constexpr std::uint8_t kOsClassBigEndianBit = 0x10;
inline constexpr std::uint8_t kOsClassLittleEndianBit = 0x20;

// Bit 0x10 gives mode 16, else bit 0x20 mode 32, else mode 3.
PeerMode PeerModeFromOsClass(std::uint8_t osClass);

// The bits that a side of `mode` sets in its OS class and drive type bytes.
std::uint8_t ModeBitsOf(PeerMode mode);

// The order in which a peer of `mode` writes what it sends.
inline ByteOrder ByteOrderOf(PeerMode mode) {
    return mode == PeerMode::BigEndianPosix ? ByteOrder::Big : ByteOrder::Little;
}

// Error-bearing messages carry an ErrStr tail only for (and from) a mode 16 peer.
inline bool CarriesErrStr(PeerMode mode) {
    return mode == PeerMode::BigEndianPosix;
}

// Which requests carry `/` paths: the listing request only in mode 16, all others in
// modes 16 and 32.
enum class PathUse { Listing, Other };
bool UsesSlashPaths(PeerMode mode, PathUse use);

// A path of this side as it goes into a request for the peer (`\` becomes `/`).
std::u16string ToPeerPath(std::u16string_view path, PeerMode mode, PathUse use = PathUse::Other);

// A path that arrived from the peer in the Windows form (`/` becomes `\`). Paths of a
// Windows peer are used as they are.
std::u16string FromPeerPath(std::u16string_view path, PeerMode mode);

// FILETIME (100-ns units since 1601) and seconds since 1970, both UTC; times before
// 1601 or beyond the FILETIME range are clamped to its ends.
inline constexpr std::int64_t kFileTimeOf1970 = 116'444'736'000'000'000;
std::int64_t FileTimeToUnixSeconds(std::uint64_t fileTime);
std::uint64_t UnixSecondsToFileTime(std::int64_t seconds);

// A time field as a peer of `mode` sends it: FILETIME in mode 3, seconds since 1970
// sign-extended to 64 bits otherwise.
std::uint64_t TimeFieldForPeer(std::uint64_t fileTime, PeerMode mode);
std::uint64_t FileTimeFromPeerField(std::uint64_t field, PeerMode mode);

} // namespace pontix
