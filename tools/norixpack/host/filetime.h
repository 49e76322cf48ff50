// FILETIME values (100-nanosecond intervals since 1601-01-01 UTC) and the
// range of times the setup can use.
#pragma once

#include <cstdint>

namespace norixpack {

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
void UnixFromFileTime(std::uint64_t fileTime, std::int64_t& seconds, long& nanoseconds);

// The setup passes over files whose last-write time, in local time, is no DOS
// date (1980 to 2107). Clamping stays a day inside that range so that no time
// zone pushes a clamped time back out of it. True when the time was changed.
bool ClampToDosRange(std::uint64_t& fileTime);

// "YYYY-MM-DD hh:mm:ss" in UTC, for listings and warnings.
const char* FormatFileTime(std::uint64_t fileTime, char (&text)[48]);

}  // namespace norixpack
