// Time conversions and the user's regional formats for the Linux Env. The
// formats come from the user's locale settings (LANG, LC_*), whatever locale
// the process itself runs in.
#include <langinfo.h>
#include <locale.h>
#include <sys/time.h>

#include <ctime>

#include "platform/linux/env_linux.h"
#include "platform/linux/local_time.h"

namespace tavro {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;
constexpr uint64_t kFileTimeTicksPerSecond = 10000000;

locale_t UserLocale() {
  static locale_t locale = [] {
    locale_t user = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) user = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return user;
  }();
  return locale;
}

std::string Format(const std::string& format, const LocalDateTime& time) {
  if (format.empty()) return {};
  const struct tm parts = linux_time::ToTm(time);
  char buffer[256];
  const size_t length = ::strftime_l(buffer, sizeof buffer, format.c_str(), &parts, UserLocale());
  return std::string(buffer, length);
}

// The locale's time format without its seconds: "%H:%M:%S" becomes "%H:%M",
// "%I:%M:%S %p" "%I:%M %p". Where the seconds carry a unit of their own
// instead of a separator in front ("%H時%M分%S秒", "%H시 %M분 %S초"), the unit
// and the blanks in front go with them.
std::string WithoutSeconds(std::string format) {
  for (size_t i = 0; (i = format.find("%T", i)) != std::string::npos;) format.replace(i, 2, "%H:%M:%S");
  for (size_t i = 0; (i = format.find("%r", i)) != std::string::npos;) format.replace(i, 2, "%I:%M:%S %p");
  size_t literal_start = 0;  // where the text after the last conversion begins
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t end = i + 1;
    if (format[end] == 'E' || format[end] == 'O') ++end;
    if (end < format.size() && format[end] == 'S') {
      size_t start = i;
      size_t stop = end + 1;
      // Only a plain separator goes with it; never a byte of a longer character.
      if (start > literal_start && (format[start - 1] == ':' || format[start - 1] == '.' || format[start - 1] == ',')) {
        --start;
      } else {
        while (stop < format.size() && format[stop] != '%' && format[stop] != ' ') ++stop;
        while (start > literal_start && format[start - 1] == ' ') --start;
      }
      format.erase(start, stop - start);
      break;
    }
    i = end;  // skip the conversion character, "%%" included
    literal_start = end + 1;
  }
  return format;
}

}  // namespace

bool LinuxEnv::FileTimeToLocal(uint64_t file_time, LocalDateTime* local_time) {
  const int64_t seconds = static_cast<int64_t>(file_time / kFileTimeTicksPerSecond) - kFileTimeEpochOffset;
  const int millisecond = static_cast<int>((file_time % kFileTimeTicksPerSecond) / 10000);
  if (!linux_time::UtcToLocal(static_cast<time_t>(seconds), local_time)) return false;
  local_time->millisecond = millisecond;
  return true;
}

LocalDateTime LinuxEnv::CurrentLocalTime() {
  struct timeval now;
  ::gettimeofday(&now, nullptr);
  struct tm parts;
  ::localtime_r(&now.tv_sec, &parts);
  return linux_time::FromTm(parts, static_cast<int>(now.tv_usec / 1000));
}

std::string LinuxEnv::ThousandsSeparator() {
  const char* separator = ::nl_langinfo_l(THOUSEP, UserLocale());
  // The C locale groups nothing; the English convention is the sensible default.
  if (separator == nullptr || *separator == '\0') return ",";
  return separator;
}

std::string LinuxEnv::FormatShortDate(const LocalDateTime& time) {
  return Format(::nl_langinfo_l(D_FMT, UserLocale()), time);
}

std::string LinuxEnv::FormatShortTime(const LocalDateTime& time) {
  return Format(WithoutSeconds(::nl_langinfo_l(T_FMT, UserLocale())), time);
}

std::string LinuxEnv::FormatLongTime(const LocalDateTime& time) {
  return Format(::nl_langinfo_l(T_FMT, UserLocale()), time);
}

}  // namespace tavro
