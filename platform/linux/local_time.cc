#include "platform/linux/local_time.h"

namespace tavro::linux_time {

struct tm ToTm(const LocalDateTime& time) {
  struct tm parts = {};
  parts.tm_year = time.year - 1900;
  parts.tm_mon = time.month - 1;
  parts.tm_mday = time.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  parts.tm_isdst = -1;
  // Weekday and day of the year, for formats that show them.
  struct tm normalised = parts;
  if (::timegm(&normalised) != time_t(-1)) {
    parts.tm_wday = normalised.tm_wday;
    parts.tm_yday = normalised.tm_yday;
  }
  return parts;
}

LocalDateTime FromTm(const struct tm& parts, int millisecond) {
  LocalDateTime time;
  time.year = parts.tm_year + 1900;
  time.month = parts.tm_mon + 1;
  time.day = parts.tm_mday;
  time.hour = parts.tm_hour;
  time.minute = parts.tm_min;
  time.second = parts.tm_sec;
  time.millisecond = millisecond;
  return time;
}

bool LocalToUtc(const struct tm& parts, time_t* seconds) {
  struct tm fields = parts;
  const time_t asIfUtc = ::timegm(&fields);
  // The offset from UTC may differ between the guess and the answer; two
  // steps settle it except inside a change, where a third ends it.
  time_t moment = asIfUtc;
  for (int step = 0; step < 3; ++step) {
    struct tm local;
    if (::localtime_r(&moment, &local) == nullptr) return false;
    const time_t next = asIfUtc - local.tm_gmtoff;
    if (next == moment) break;
    moment = next;
  }
  *seconds = moment;
  return true;
}

}  // namespace tavro::linux_time
