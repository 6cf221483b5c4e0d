/*
 * Copies dates and times field by field between the two structures, with no time-zone shift and no
 * range check. The casts to 16 bits expect values that fit.
 */
#include "platform/win32/system_time.h"

namespace tavro::win32 {

SYSTEMTIME ToSystemTime(const LocalDateTime& time) {
  SYSTEMTIME result{};
  result.wYear = WORD(time.year);
  result.wMonth = WORD(time.month);
  result.wDay = WORD(time.day);
  result.wHour = WORD(time.hour);
  result.wMinute = WORD(time.minute);
  result.wSecond = WORD(time.second);
  result.wMilliseconds = WORD(time.millisecond);
  return result;
}

LocalDateTime FromSystemTime(const SYSTEMTIME& time) {
  // The system's weekday is not carried over.
  LocalDateTime result;
  result.year = time.wYear;
  result.month = time.wMonth;
  result.day = time.wDay;
  result.hour = time.wHour;
  result.minute = time.wMinute;
  result.second = time.wSecond;
  result.millisecond = time.wMilliseconds;
  return result;
}

}  // namespace tavro::win32
