#include "platform/file_times.h"

#include <chrono>
#include <ctime>

namespace pontix::platform {

namespace {

constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// The local clock's offset from UTC, in seconds, at a UTC moment.
int64_t LocalOffsetAt(int64_t utcSeconds) {
    const auto t = static_cast<time_t>(utcSeconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

} // namespace

FileTime FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    if (seconds < -kSecondsFrom1601To1970)
        return 0;
    return static_cast<FileTime>(seconds + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond +
           nanoseconds / 100;
}

int64_t UnixSecondsFromFileTime(FileTime time) {
    return static_cast<int64_t>(time / kFileTimeUnitsPerSecond) - kSecondsFrom1601To1970;
}

void UnixFromFileTime(FileTime time, int64_t& seconds, uint32_t& nanoseconds) {
    seconds = UnixSecondsFromFileTime(time);
    nanoseconds = static_cast<uint32_t>(time % kFileTimeUnitsPerSecond) * 100;
}

FileTime CurrentFileTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return FileTimeFromUnix(ns / 1000000000, static_cast<uint32_t>(ns % 1000000000));
}

FileTime LocalFileTimeFromFileTime(FileTime utc) {
    const int64_t offset = LocalOffsetAt(UnixSecondsFromFileTime(utc));
    const int64_t shifted = static_cast<int64_t>(utc) + offset * 10000000LL;
    return shifted < 0 ? 0 : static_cast<FileTime>(shifted);
}

FileTime FileTimeFromLocalFileTime(FileTime local) {
    // The offset is looked up at a first guess of the UTC moment and then at the moment that
    // guess gives, which settles on the offset in force unless the local time falls in a
    // daylight-saving change. Not mktime: it rereads the zone file on every call, which a
    // listing of ten thousand entries paid for once per entry.
    const int64_t localSeconds = UnixSecondsFromFileTime(local);
    const uint64_t fraction = local % kFileTimeUnitsPerSecond;
    const int64_t guess = localSeconds - LocalOffsetAt(localSeconds);
    const int64_t utc = localSeconds - LocalOffsetAt(guess);
    return FileTimeFromUnix(utc) + (utc < -kSecondsFrom1601To1970 ? 0 : fraction);
}

CalendarTime CalendarFromFileTime(FileTime time) {
    const uint64_t totalSeconds = time / kFileTimeUnitsPerSecond;
    const auto days = static_cast<int64_t>(totalSeconds / 86400);
    const auto secondsOfDay = static_cast<int>(totalSeconds % 86400);
    CalendarTime calendar;
    // Day 0 of the FILETIME count is 1601-01-01.
    const int64_t unixDays = days - kSecondsFrom1601To1970 / 86400;
    CivilFromDays(unixDays, calendar.year, calendar.month, calendar.day);
    calendar.dayOfWeek = static_cast<int>(((unixDays % 7) + 11) % 7); // 1970-01-01 was Thursday
    calendar.hour = secondsOfDay / 3600;
    calendar.minute = secondsOfDay / 60 % 60;
    calendar.second = secondsOfDay % 60;
    calendar.milliseconds = static_cast<int>(time % kFileTimeUnitsPerSecond / 10000);
    return calendar;
}

} // namespace pontix::platform
