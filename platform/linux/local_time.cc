#include "platform/linux/local_time.h"

#include <atomic>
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

// A date of the proleptic Gregorian calendar from days since 1970-01-01.
void CivilFromDays(int64_t days, int* year, int* month, int* day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 is March
  *day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  *month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  *year = static_cast<int>(era * 400 + yearOfEra + (*month <= 2));
}

LocalDateTime CivilTime(int64_t seconds) {
  const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const int64_t ofDay = seconds - days * 86400;
  LocalDateTime time;
  CivilFromDays(days, &time.year, &time.month, &time.day);
  time.hour = static_cast<int>(ofDay / 3600);
  time.minute = static_cast<int>(ofDay / 60 % 60);
  time.second = static_cast<int>(ofDay % 60);
  return time;
}

bool SameClock(const LocalDateTime& a, const struct tm& b) {
  return a.year == b.tm_year + 1900 && a.month == b.tm_mon + 1 && a.day == b.tm_mday && a.hour == b.tm_hour &&
         a.minute == b.tm_min && a.second == b.tm_sec;
}

// The C library's conversions take one lock for all threads and search the
// zone's changes each time, which thousands of files' times feel. Every
// change of offset in the zone files falls far more than a quarter of an
// hour from the next, so a quarter whose first and last second have the
// same offset has it throughout; each thread keeps the last such quarter.
constexpr time_t kQuarter = 900;
std::atomic<unsigned> zoneGeneration{0};
struct KnownQuarter {
  unsigned generation = ~0u;
  time_t start = 0;
  long offset = 0;
};
thread_local KnownQuarter knownQuarter;

// The offset from UTC at moment, and whether localtime_r has one.
bool OffsetAt(time_t moment, long* offset) {
  const time_t start = moment - ((moment % kQuarter) + kQuarter) % kQuarter;
  KnownQuarter& known = knownQuarter;
  const unsigned generation = zoneGeneration.load(std::memory_order_relaxed);
  if (known.generation == generation && known.start == start) {
    *offset = known.offset;
    return true;
  }
  struct tm local;
  if (::localtime_r(&moment, &local) == nullptr) return false;
  *offset = local.tm_gmtoff;
  // Kept only where the offset alone gives the clock (a zone that counts
  // leap seconds does not).
  const time_t end = start + kQuarter - 1;
  struct tm first, last;
  if (::localtime_r(&start, &first) != nullptr && ::localtime_r(&end, &last) != nullptr &&
      first.tm_gmtoff == local.tm_gmtoff && last.tm_gmtoff == local.tm_gmtoff &&
      SameClock(CivilTime(int64_t(start) + first.tm_gmtoff), first) &&
      SameClock(CivilTime(int64_t(end) + last.tm_gmtoff), last) &&
      SameClock(CivilTime(int64_t(moment) + local.tm_gmtoff), local))
    known = KnownQuarter{generation, start, local.tm_gmtoff};
  return true;
}

}  // namespace

void ZoneChanged() { zoneGeneration.fetch_add(1, std::memory_order_relaxed); }

bool UtcToLocal(time_t seconds, LocalDateTime* time) {
  long offset = 0;
  if (!OffsetAt(seconds, &offset)) return false;
  *time = CivilTime(int64_t(seconds) + offset);
  return true;
}

bool LocalToUtc(const LocalDateTime& time, time_t* seconds) {
  const time_t asIfUtc = static_cast<time_t>(DaysFromCivil(time.year, time.month, time.day) * 86400 +
                                             time.hour * 3600 + time.minute * 60 + time.second);
  // The offset from UTC may differ between the guess and the answer; a
  // guess with the offset this thread met last mostly holds at once, else
  // two steps settle it except inside a change, where a third ends it.
  thread_local long lastOffset = 0;
  time_t moment = asIfUtc - lastOffset;
  for (int step = 0; step < 3; ++step) {
    long offset = 0;
    if (!OffsetAt(moment, &offset)) return false;
    lastOffset = offset;
    const time_t next = asIfUtc - offset;
    if (next == moment) break;
    moment = next;
  }
  *seconds = moment;
  return true;
}

}  // namespace tavro::linux_time
