// Between the broken-down LocalDateTime and the C library's struct tm.
#ifndef TAVRO_PLATFORM_LINUX_LOCAL_TIME_H_
#define TAVRO_PLATFORM_LINUX_LOCAL_TIME_H_

#include <ctime>

#include "platform/env.h"

namespace tavro::linux_time {

// tm_isdst is -1 (the rules for that date decide); weekday and day of the
// year are filled in for formats that show them.
struct tm ToTm(const LocalDateTime& time);
LocalDateTime FromTm(const struct tm& parts, int millisecond);

// The two conversions below read the time zone once per process, as
// localtime_r does, and keep what they learn of it: after tzset has read
// another zone, call ZoneChanged.
void ZoneChanged();

// The moment (seconds since 1970, UTC) of a local date and time, by the
// rules of the time zone in force then. Unlike mktime, which looks at the
// time zone file again on every call, this reads the zone once. A time that
// the clocks skip or show twice at a change gives one of the moments next
// to it.
bool LocalToUtc(const LocalDateTime& time, time_t* seconds);

// The local date and time of a moment, as localtime_r gives it (the
// millisecond is left at 0).
bool UtcToLocal(time_t seconds, LocalDateTime* time);

}  // namespace tavro::linux_time

#endif  // TAVRO_PLATFORM_LINUX_LOCAL_TIME_H_
