#pragma once

#include <cstdint>

// FILETIME: 100-ns units since 1601-01-01 UTC. Local FILETIMEs are the same count on the
// local clock, converted with the time zone rules in force at that moment.
namespace pontix::platform {

using FileTime = uint64_t;

// 1970-01-01 as a FILETIME.
constexpr FileTime kUnixEpochFileTime = 116444736000000000ULL;
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000ULL;

// Times before 1601 give 0.
FileTime FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds = 0);
int64_t UnixSecondsFromFileTime(FileTime time);
void UnixFromFileTime(FileTime time, int64_t& seconds, uint32_t& nanoseconds);

// FileTimeToLocalFileTime and LocalFileTimeToFileTime (through localtime_r / mktime).
// A local time that does not exist (inside a spring-forward gap) is taken as standard time.
// Now, as a FILETIME.
FileTime CurrentFileTime();

FileTime LocalFileTimeFromFileTime(FileTime utc);
FileTime FileTimeFromLocalFileTime(FileTime local);

// SYSTEMTIME: the calendar fields of a FILETIME (no time zone applied).
struct CalendarTime {
    int year = 1601;
    int month = 1;     // 1..12
    int dayOfWeek = 1; // 0 = Sunday
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

CalendarTime CalendarFromFileTime(FileTime time);

} // namespace pontix::platform
