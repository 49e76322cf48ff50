#include "tools/norixpack/host/filetime.h"

#include <cstdio>

namespace norixpack {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kUnixEpochInTicks = 116444736000000000;  // 1970-01-01 as FILETIME
constexpr std::int64_t kEarliestUnix = 315619200;               // 1980-01-02 00:00:00 UTC
constexpr std::int64_t kLatestUnix = 4354646400;                // 2107-12-30 00:00:00 UTC

constexpr std::uint64_t Ticks(std::int64_t unixSeconds) {
    return static_cast<std::uint64_t>(unixSeconds * kTicksPerSecond + kUnixEpochInTicks);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    // Before 1601 has no FILETIME; such a time is clamped later anyway.
    const std::int64_t ticks = seconds * kTicksPerSecond + nanoseconds / 100 + kUnixEpochInTicks;
    return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

void UnixFromFileTime(std::uint64_t fileTime, std::int64_t& seconds, long& nanoseconds) {
    // Whole seconds first: a hostile 64-bit time cannot overflow the subtraction then.
    seconds = static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kUnixEpochInTicks / kTicksPerSecond;
    nanoseconds = static_cast<long>(fileTime % kTicksPerSecond) * 100;
}

bool ClampToDosRange(std::uint64_t& fileTime) {
    if (fileTime < Ticks(kEarliestUnix)) {
        fileTime = Ticks(kEarliestUnix);
        return true;
    }
    if (fileTime > Ticks(kLatestUnix)) {
        fileTime = Ticks(kLatestUnix);
        return true;
    }
    return false;
}

const char* FormatFileTime(std::uint64_t fileTime, char (&text)[48]) {
    const std::int64_t seconds = static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kUnixEpochInTicks / kTicksPerSecond;
    std::int64_t days = seconds / 86400;
    std::int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    int year, month, day;
    CivilFromDays(days, year, month, day);
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    return text;
}

}  // namespace norixpack
