#include "platform/linux/local_time.h"

#include <cstdint>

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

namespace {

// Days from 1970-01-01 to a date (month 1 to 12) of the proleptic
// Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Years that start in March, so that a leap day ends its year.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

bool LocalToUtc(const LocalDateTime& time, time_t* seconds) {
  const time_t asIfUtc = static_cast<time_t>(DaysFromCivil(time.year, time.month, time.day) * 86400 +
                                             time.hour * 3600 + time.minute * 60 + time.second);
  // The offset from UTC may differ between the guess and the answer; a
  // guess with the offset this thread met last mostly holds at once, else
  // two steps settle it except inside a change, where a third ends it.
  // (The C library's conversions take one lock for all threads.)
  thread_local long lastOffset = 0;
  time_t moment = asIfUtc - lastOffset;
  for (int step = 0; step < 3; ++step) {
    struct tm local;
    if (::localtime_r(&moment, &local) == nullptr) return false;
    lastOffset = local.tm_gmtoff;
    const time_t next = asIfUtc - local.tm_gmtoff;
    if (next == moment) break;
    moment = next;
  }
  *seconds = moment;
  return true;
}

}  // namespace tavro::linux_time
