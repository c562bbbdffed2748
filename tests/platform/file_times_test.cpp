#include "platform/file_times.h"
#include "scoped_env.h"

#include <ctime>
#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

class TimeZone {
public:
    explicit TimeZone(const char* tz) : m_env("TZ", tz) { tzset(); }
    ~TimeZone() { tzset(); }

private:
    test::ScopedEnv m_env;
};

TEST(FileTimes, UnixConversionsAreExact) {
    EXPECT_EQ(FileTimeFromUnix(0), kUnixEpochFileTime);
    EXPECT_EQ(FileTimeFromUnix(1, 500), kUnixEpochFileTime + 10000000 + 5);
    EXPECT_EQ(FileTimeFromUnix(-11644473600LL), 0u);
    EXPECT_EQ(FileTimeFromUnix(-11644473601LL), 0u);
    EXPECT_EQ(UnixSecondsFromFileTime(kUnixEpochFileTime + 25000000), 2);
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
    UnixFromFileTime(FileTimeFromUnix(1700000000, 123456700), seconds, nanoseconds);
    EXPECT_EQ(seconds, 1700000000);
    EXPECT_EQ(nanoseconds, 123456700u);
}

TEST(FileTimes, CalendarFieldsMatchKnownDates) {
    const auto epoch = CalendarFromFileTime(0);
    EXPECT_EQ(epoch.year, 1601);
    EXPECT_EQ(epoch.month, 1);
    EXPECT_EQ(epoch.day, 1);
    EXPECT_EQ(epoch.dayOfWeek, 1);                                                 // a Monday
    const auto leap = CalendarFromFileTime(FileTimeFromUnix(951782400) + 1234567); // 2000-02-29
    EXPECT_EQ(leap.year, 2000);
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
    EXPECT_EQ(leap.dayOfWeek, 2);
    EXPECT_EQ(leap.milliseconds, 123);
}

TEST(FileTimes, LocalTimeFollowsTheZoneRulesOfThatMoment) {
    TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const FileTime winter = FileTimeFromUnix(1704067200); // 2024-01-01 00:00 UTC
    const FileTime summer = FileTimeFromUnix(1719792000); // 2024-07-01 00:00 UTC
    EXPECT_EQ(LocalFileTimeFromFileTime(winter), winter + 3600ULL * 10000000);
    EXPECT_EQ(LocalFileTimeFromFileTime(summer), summer + 7200ULL * 10000000);
    for (FileTime utc : {winter + 1234567, summer + 7654321})
        EXPECT_EQ(FileTimeFromLocalFileTime(LocalFileTimeFromFileTime(utc)), utc);
    // Two hours either side of both changes of 2024 (31 March 01:00 UTC, 27 October 01:00 UTC).
    for (int64_t change : {1711846800LL, 1729990800LL})
        for (int64_t side : {-7200LL, 7200LL}) {
            const FileTime utc = FileTimeFromUnix(change + side, 500);
            EXPECT_EQ(FileTimeFromLocalFileTime(LocalFileTimeFromFileTime(utc)), utc)
                << change + side;
        }
}

TEST(FileTimes, UtcZoneLeavesTimesAlone) {
    TimeZone zone("UTC0");
    const FileTime t = FileTimeFromUnix(1234567890, 100);
    EXPECT_EQ(LocalFileTimeFromFileTime(t), t);
    EXPECT_EQ(FileTimeFromLocalFileTime(t), t);
}

} // namespace
} // namespace pontix::platform
