// Time conversions and the user's regional formats for the Win32 Env.
#include <vector>

#include "platform/win32/env_win32.h"
#include "platform/win32/system_time.h"

namespace tavro {
namespace {

// One GetDateFormatA / GetTimeFormatA call for the user's default locale:
// first the size, then the text.
template <typename Format>
std::string Formatted(Format format, DWORD flags, const LocalDateTime& time) {
  const SYSTEMTIME system_time = win32::ToSystemTime(time);
  const int size = format(LOCALE_USER_DEFAULT, flags, &system_time, nullptr, nullptr, 0);
  if (size <= 0) return {};
  // The size counts the ending zero, so buffer.data() can be returned as a C string.
  std::vector<char> buffer(size_t(size), '\0');
  if (format(LOCALE_USER_DEFAULT, flags, &system_time, nullptr, buffer.data(), size) <= 0) return {};
  return buffer.data();
}

}  // namespace

// Splits the 64-bit count into the two halves the API takes: 0x01D5000080000000 becomes high
// 0x01D50000 and low 0x80000000. The shift to local time comes before the split into calendar
// fields. When either step fails, *local_time is left as it was.
bool Win32Env::FileTimeToLocal(uint64_t file_time, LocalDateTime* local_time) {
  FILETIME utc;
  utc.dwLowDateTime = DWORD(file_time);
  utc.dwHighDateTime = DWORD(file_time >> 32);
  FILETIME local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) return false;
  *local_time = win32::FromSystemTime(parts);
  return true;
}

LocalDateTime Win32Env::CurrentLocalTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return win32::FromSystemTime(now);
}

std::string Win32Env::ThousandsSeparator() {
  char buffer[8] = {};
  // A failed call and an empty separator in the user's settings both give a comma, so the result
  // is never empty.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, buffer, sizeof buffer) <= 0 || buffer[0] == '\0')
    return ",";
  return buffer;
}

std::string Win32Env::FormatShortDate(const LocalDateTime& time) {
  return Formatted(GetDateFormatA, DATE_SHORTDATE, time);
}

std::string Win32Env::FormatShortTime(const LocalDateTime& time) {
  // The flag leaves the seconds out; FormatLongTime passes no flag and so keeps them.
  return Formatted(GetTimeFormatA, TIME_NOSECONDS, time);
}

std::string Win32Env::FormatLongTime(const LocalDateTime& time) { return Formatted(GetTimeFormatA, 0, time); }

}  // namespace tavro
