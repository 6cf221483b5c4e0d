// Locale and text services of the Win32 Env, under the locale Wine takes
// from LC_ALL. The build runs this program once per row of kLocales, with
// TAVRO_EXPECTED_LANGUAGE_ID naming the row; without it the row is US English.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/env.h"

namespace tavro {
namespace {

struct LocaleCase {
  const char* language_id;
  const char* ansi;        // a word in the locale's code page
  const char16_t* utf16;   // the same word
  const char* thousands;
  const char* short_date;  // of 2021-03-04
  const char* short_time;  // of 13:05:09
  const char* long_time;
};

// The formats are those of Wine's locale data.
const LocaleCase kLocales[] = {
    {"0409", "caf\xe9", u"caf\u00e9", ",", "3/4/2021", "1:05 PM", "1:05:09 PM"},
    {"0407", "Gr\xfc\xdf" "e", u"Gr\u00fc\u00dfe", ".", "4.3.2021", "13:05", "13:05:09"},
    {"0411", "\x93\xfa\x96\x7b", u"\u65e5\u672c", ",", "2021/3/4", "13:05", "13:05:09"},
    {"0419", "\xcf\xf0\xe8\xe2\xe5\xf2", u"\u041f\u0440\u0438\u0432\u0435\u0442", "\xa0", "04.03.2021", "13:05",
     "13:05:09"},
    {"040d", "\xf9\xec\xe5\xed", u"\u05e9\u05dc\u05d5\u05dd", ",", "4.3.2021", "13:05", "13:05:09"},
};

const LocaleCase& Expected() {
  const char* id = std::getenv("TAVRO_EXPECTED_LANGUAGE_ID");
  const std::string wanted = id != nullptr ? id : "0409";
  for (const LocaleCase& c : kLocales)
    if (wanted == c.language_id) return c;
  ADD_FAILURE() << "no row for " << wanted;
  return kLocales[0];
}

TEST(Win32LocaleTest, LanguageAndCodePageFollowTheUserLocale) {
  Env* env = Env::Default();
  const LocaleCase& c = Expected();
  EXPECT_EQ(env->UserLanguageId(), c.language_id);
  EXPECT_EQ(env->AnsiToUtf16(c.ansi), c.utf16);
  EXPECT_EQ(env->Utf16ToAnsi(c.utf16), c.ansi);
  // Up to the first NUL; nothing at all from an empty text or a leading NUL.
  EXPECT_EQ(env->AnsiToUtf16(std::string(c.ansi) + std::string("\0rest", 5)), c.utf16);
  EXPECT_EQ(env->AnsiToUtf16(std::string("\0x", 2)), u"");
  EXPECT_EQ(env->AnsiToUtf16(""), u"");
  // A character no 8-bit code page holds.
  EXPECT_EQ(env->Utf16ToAnsi(u"a\U0001F600b"), "a??b");
}

TEST(Win32LocaleTest, RegionalFormats) {
  Env* env = Env::Default();
  const LocaleCase& c = Expected();
  LocalDateTime time;
  time.year = 2021, time.month = 3, time.day = 4, time.hour = 13, time.minute = 5, time.second = 9;
  EXPECT_EQ(env->ThousandsSeparator(), c.thousands);
  EXPECT_EQ(env->FormatShortDate(time), c.short_date);
  EXPECT_EQ(env->FormatShortTime(time), c.short_time);
  EXPECT_EQ(env->FormatLongTime(time), c.long_time);
}

}  // namespace
}  // namespace tavro
