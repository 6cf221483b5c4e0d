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

}  // namespace tavro::linux_time
