// Peer modes: learned from the OS class byte, and the conversions of paths and times
// between a peer of another platform and the Windows form.

#include "protocol/peer_mode.h"

#include <gtest/gtest.h>

namespace pontix {
namespace {

TEST(PeerMode, LearnedFromTheOsClassByte) {
    struct Case {
        std::uint8_t m_osClass;
        PeerMode m_mode;
    };
    const Case cases[] = {{0, PeerMode::Windows},           {1, PeerMode::Windows},
                          {7, PeerMode::Windows},           {0x16, PeerMode::BigEndianPosix},
                          {0x36, PeerMode::BigEndianPosix}, {0x26, PeerMode::LittleEndianPosix},
                          {0xC7, PeerMode::Windows}};
    for (const Case& c : cases)
        EXPECT_EQ(PeerModeFromOsClass(c.m_osClass), c.m_mode) << int{c.m_osClass};
}

TEST(PeerMode, WindowsPeersNeverSwapBytes) {
    for (std::uint8_t osClass = 1; osClass <= 7; ++osClass)
        EXPECT_EQ(ByteOrderOf(PeerModeFromOsClass(osClass)), ByteOrder::Little);
    EXPECT_EQ(ByteOrderOf(PeerMode::LittleEndianPosix), ByteOrder::Little);
    EXPECT_EQ(ByteOrderOf(PeerMode::BigEndianPosix), ByteOrder::Big);
}

TEST(PeerMode, ModeBitsRoundTrip) {
    for (PeerMode mode : {PeerMode::Windows, PeerMode::BigEndianPosix, PeerMode::LittleEndianPosix})
        EXPECT_EQ(PeerModeFromOsClass(static_cast<std::uint8_t>(6 | ModeBitsOf(mode))), mode);
}

TEST(PeerMode, PathsForThePeer) {
    struct Case {
        PeerMode m_mode;
        PathUse m_use;
        std::u16string m_expected;
    };
    const Case cases[] = {{PeerMode::Windows, PathUse::Other, u"C:\\a\\b"},
                          {PeerMode::Windows, PathUse::Listing, u"C:\\a\\b"},
                          {PeerMode::BigEndianPosix, PathUse::Other, u"C:/a/b"},
                          {PeerMode::BigEndianPosix, PathUse::Listing, u"C:/a/b"},
                          {PeerMode::LittleEndianPosix, PathUse::Other, u"C:/a/b"},
                          {PeerMode::LittleEndianPosix, PathUse::Listing, u"C:\\a\\b"}};
    for (const Case& c : cases)
        EXPECT_EQ(ToPeerPath(u"C:\\a\\b", c.m_mode, c.m_use), c.m_expected);
}

TEST(PeerMode, PathsFromThePeer) {
    EXPECT_EQ(FromPeerPath(u"C:/a/b", PeerMode::BigEndianPosix), u"C:\\a\\b");
    EXPECT_EQ(FromPeerPath(u"C:/a/b", PeerMode::LittleEndianPosix), u"C:\\a\\b");
    EXPECT_EQ(FromPeerPath(u"C:/a\\b", PeerMode::Windows), u"C:/a\\b");
}

TEST(PeerMode, TimesBetweenFileTimeAndSecondsSince1970) {
    EXPECT_EQ(FileTimeToUnixSeconds(kFileTimeOf1970), 0);
    EXPECT_EQ(UnixSecondsToFileTime(0), static_cast<std::uint64_t>(kFileTimeOf1970));
    EXPECT_EQ(FileTimeToUnixSeconds(kFileTimeOf1970 + 10'000'000 * std::uint64_t{86400}), 86400);
    EXPECT_EQ(FileTimeToUnixSeconds(0), -11'644'473'600);
    EXPECT_EQ(UnixSecondsToFileTime(-11'644'473'600), 0u);
    EXPECT_EQ(UnixSecondsToFileTime(-11'644'473'601), 0u); // before 1601: clamped
    EXPECT_EQ(UnixSecondsToFileTime(INT64_MAX), UINT64_MAX);
    EXPECT_EQ(UnixSecondsToFileTime(1'700'000'000), 133'444'736'000'000'000u);
}

TEST(PeerMode, TimeFieldsAsEachModeSendsThem) {
    const std::uint64_t fileTime = UnixSecondsToFileTime(1'000);
    EXPECT_EQ(TimeFieldForPeer(fileTime, PeerMode::Windows), fileTime);
    EXPECT_EQ(TimeFieldForPeer(fileTime, PeerMode::LittleEndianPosix), 1'000u);
    // A time before 1970 travels as negative seconds, sign-extended to 64 bits.
    const std::uint64_t old = UnixSecondsToFileTime(-5);
    EXPECT_EQ(TimeFieldForPeer(old, PeerMode::BigEndianPosix), static_cast<std::uint64_t>(-5));
    EXPECT_EQ(FileTimeFromPeerField(static_cast<std::uint64_t>(-5), PeerMode::BigEndianPosix), old);
    EXPECT_EQ(FileTimeFromPeerField(1'000, PeerMode::LittleEndianPosix), fileTime);
    EXPECT_EQ(FileTimeFromPeerField(fileTime, PeerMode::Windows), fileTime);
}

} // namespace
} // namespace pontix
