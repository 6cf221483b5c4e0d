// Texts and time values the extract callback derives from an item.
#ifndef TAVRO_ENGINE_ITEM_TEXT_H_
#define TAVRO_ENGINE_ITEM_TEXT_H_

#include <cstdint>
#include <string>

#include "platform/env.h"

namespace tavro {

// The size with the separator before every group of three digits counted
// from the right: 1234567 -> "1,234,567".
std::string GroupedNumber(uint64_t value, const std::string& separator);

// "<size> bytes, <short date> <hours and minutes>", 8-bit: the text OnBegin
// gets, before its conversion to UTF-16.
std::string SizeAndDateText(uint64_t size, const LocalDateTime& time, Env* env);

// SizeAndDateText for item after item of one run, as OnBegin takes it (the
// Env's AnsiToUtf16 of it). The date and time show no seconds, so they are
// formatted and converted once for each minute the items fall in, and the
// separator once for the Env.
class TItemDateTexts {
 public:
  std::u16string SizeAndDate(uint64_t size, const LocalDateTime& time, Env* env);

 private:
  Env* env_ = nullptr;
  std::u16string separator_;
  LocalDateTime minute_;
  std::u16string bytesAndDate_;  // " bytes, <date> <time>"
};

// The time as a DOS date-time keeps it: seconds rounded down to an even
// number, milliseconds dropped. False outside the years 1980 to 2107, which
// a DOS date cannot hold.
bool ToDosDateTime(const LocalDateTime& time, LocalDateTime* dos);

// True when an item path would leave the destination folder: it begins with
// a delimiter, with a drive letter and colon where the platform has drives,
// or has a ".." component.
bool LeavesDestination(const std::u16string& itemPath);

}  // namespace tavro

#endif  // TAVRO_ENGINE_ITEM_TEXT_H_
