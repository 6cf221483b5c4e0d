#include "engine/item_text.h"

#include "platform/path.h"

namespace tavro {
namespace {

// Each part of the date-time text must fit a 64-byte buffer, terminator
// included; a longer part is left out. Windows formats each part into 16
// bytes of the code page, where Chinese, Japanese and Korean characters take
// two bytes; in UTF-8 they take three and others up to four, and the long
// dates of some locales (weekday and month by name) need more still.
constexpr size_t kMaxDateTimePart = 63;

std::string FittingPart(std::string part) { return part.size() > kMaxDateTimePart ? std::string() : part; }

// GroupedNumber in 8-bit or UTF-16 text (the digits are ASCII in either),
// with tail after it.
template <typename Text>
Text Grouped(uint64_t value, const Text& separator, const Text& tail = Text()) {
  const std::string digits = std::to_string(value);
  Text result;
  result.reserve(digits.size() * (1 + separator.size()) + tail.size());
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += separator;
    result += typename Text::value_type(digits[i]);
  }
  result += tail;
  return result;
}

}  // namespace

std::string GroupedNumber(uint64_t value, const std::string& separator) { return Grouped(value, separator); }

namespace {

std::string DateAndTimeText(const LocalDateTime& time, Env* env) {
  return FittingPart(env->FormatShortDate(time)) + " " + FittingPart(env->FormatShortTime(time));
}

}  // namespace

std::string SizeAndDateText(uint64_t size, const LocalDateTime& time, Env* env) {
  return GroupedNumber(size, env->ThousandsSeparator()) + " bytes, " + DateAndTimeText(time, env);
}

std::u16string TItemDateTexts::SizeAndDate(uint64_t size, const LocalDateTime& time, Env* env) {
  const bool sameMinute = env == env_ && time.year == minute_.year && time.month == minute_.month &&
                          time.day == minute_.day && time.hour == minute_.hour && time.minute == minute_.minute;
  if (env != env_) separator_ = env->AnsiToUtf16(env->ThousandsSeparator());
  if (!sameMinute) {
    env_ = env;
    minute_ = time;
    bytesAndDate_ = env->AnsiToUtf16(" bytes, " + DateAndTimeText(time, env));
  }
  // The parts join where the 8-bit text has whole characters on both sides.
  return Grouped(size, separator_, bytesAndDate_);
}

bool ToDosDateTime(const LocalDateTime& time, LocalDateTime* dos) {
  if (time.year < 1980 || time.year > 2107) return false;
  *dos = time;
  dos->second = time.second & ~1;
  dos->millisecond = 0;
  return true;
}

bool LeavesDestination(const std::u16string& itemPath) {
  if (itemPath.empty()) return false;
  if (itemPath[0] == path::kDelimiter) return true;
  if (itemPath.size() >= 2 && itemPath[1] == u':' && path::IsFolderEnd(u':')) return true;
  size_t start = 0;
  for (size_t i = 0; i <= itemPath.size(); ++i) {
    if (i < itemPath.size() && !path::IsFolderEnd(itemPath[i]) && itemPath[i] != path::kDelimiter) continue;
    if (i - start == 2 && itemPath[start] == u'.' && itemPath[start + 1] == u'.') return true;
    start = i + 1;
  }
  return false;
}

}  // namespace tavro
