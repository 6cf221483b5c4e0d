// The size-and-date text, the DOS time window and the path check, and the
// Env's regional formats they rest on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/item_text.h"
#include "platform/env.h"
#include "platform/linux/local_time.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

TEST(GroupedNumberTest, Table) {
  struct Case {
    uint64_t value;
    const char* separator;
    const char* text;
  } const cases[] = {
      {0, ",", "0"},           {999, ",", "999"},         {1000, ",", "1,000"},
      {1234567, ",", "1,234,567"}, {100000, ".", "100.000"}, {18446744073709551615ull, ",", "18,446,744,073,709,551,615"},
      {12345, "\xe2\x80\xaf", "12\xe2\x80\xaf" "345"},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupedNumber(c.value, c.separator), c.text) << c.value;
}

// A fixed Env for the text: the platform's own formats are tested below.
class FixedFormats : public EnvWrapper {
 public:
  explicit FixedFormats(std::string date) : EnvWrapper(Env::Default()), date_(std::move(date)) {}
  std::string ThousandsSeparator() override { return "."; }
  std::string FormatShortDate(const LocalDateTime&) override { return date_; }
  std::string FormatShortTime(const LocalDateTime&) override { return "07:08"; }

 private:
  std::string date_;
};

TEST(SizeAndDateTextTest, PartsThatDoNotFitTheirBufferAreLeftOut) {
  const LocalDateTime time{2020, 5, 6, 7, 8, 9, 0};
  FixedFormats fits("06.05.2020");
  EXPECT_EQ(SizeAndDateText(1234, time, &fits), "1.234 bytes, 06.05.2020 07:08");
  FixedFormats longest(std::string(63, 'd'));
  EXPECT_EQ(SizeAndDateText(5, time, &longest), "5 bytes, " + std::string(63, 'd') + " 07:08");
  FixedFormats too_long(std::string(64, 'd'));
  EXPECT_EQ(SizeAndDateText(5, time, &too_long), "5 bytes,  07:08");
}

// Item after item, the text formatted once per minute is the one made anew:
// only the seconds may repeat a minute's date and time. A separator of more
// than one byte (U+202F in UTF-8) converts as the whole text would.
class WideSeparator : public EnvWrapper {
 public:
  WideSeparator() : EnvWrapper(Env::Default()) {}
  std::string ThousandsSeparator() override { return "\xe2\x80\xaf"; }
};

TEST(SizeAndDateTextTest, ItemAfterItemEachTextIsTheItemsOwn) {
  const LocalDateTime times[] = {
      {2020, 5, 6, 7, 8, 9, 0},  {2020, 5, 6, 7, 8, 59, 0}, {2020, 5, 6, 7, 9, 0, 0},  {2020, 5, 6, 8, 9, 0, 0},
      {2020, 5, 7, 8, 9, 0, 0},  {2020, 6, 7, 8, 9, 0, 0},  {2021, 6, 7, 8, 9, 0, 0},  {2020, 5, 6, 7, 8, 1, 0},
  };
  WideSeparator wide;
  for (Env* env : {Env::Default(), static_cast<Env*>(&wide)}) {
    TItemDateTexts texts;
    uint64_t size = 1;
    for (const LocalDateTime& time : times) {
      size *= 10;
      EXPECT_EQ(texts.SizeAndDate(size, time, env), env->AnsiToUtf16(SizeAndDateText(size, time, env)))
          << time.year << "-" << time.month << "-" << time.day << " " << time.hour << ":" << time.minute;
    }
  }
}

TEST(DosDateTimeTest, EvenSecondsInsideTheWindow) {
  struct Case {
    LocalDateTime in;
    bool ok;
    int second;
  } const cases[] = {
      {{2020, 5, 6, 7, 8, 9, 999}, true, 8}, {{2020, 5, 6, 7, 8, 8, 0}, true, 8},
      {{1980, 1, 1, 0, 0, 1, 0}, true, 0},   {{2107, 12, 31, 23, 59, 59, 0}, true, 58},
      {{1979, 12, 31, 23, 59, 59, 0}, false, 0}, {{2108, 1, 1, 0, 0, 0, 0}, false, 0},
      {{1975, 3, 4, 5, 6, 7, 0}, false, 0},
  };
  for (const Case& c : cases) {
    LocalDateTime dos;
    ASSERT_EQ(ToDosDateTime(c.in, &dos), c.ok) << c.in.year;
    if (!c.ok) continue;
    EXPECT_EQ(dos.second, c.second);
    EXPECT_EQ(dos.millisecond, 0);
    EXPECT_EQ(dos.minute, c.in.minute);
  }
}

TEST(LeavesDestinationTest, Table) {
  struct Case {
    const char16_t* path;
    bool leaves;
  } const cases[] = {
      {u"a.txt", false},       {u"a/b/c.txt", false},   {u"..", true},          {u"../a", true},
      {u"a/../b", true},       {u"a/..", true},         {u"/etc/passwd", true}, {u"...", false},
      {u"a/..b/c", false},     {u"..a", false},         {u"a\\..\\b", false},   {u"C:x", false},
      {u"./a", false},         {u"", false},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const char16_t* p = c.path; *p; ++p) name += static_cast<char>(*p);
    EXPECT_EQ(LeavesDestination(c.path), c.leaves) << name;
  }
}

// The C locale has no grouping and its own date order; the tests run in it
// unless LANG says otherwise, so they pin it.
class RegionalFormatsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("LC_ALL", "C", 1);
  }
};

TEST_F(RegionalFormatsTest, CLocale) {
  Env* env = Env::Default();
  const LocalDateTime time{2020, 5, 6, 7, 8, 9, 0};
  EXPECT_EQ(env->ThousandsSeparator(), ",");
  EXPECT_EQ(env->FormatShortDate(time), "05/06/20");
  EXPECT_EQ(env->FormatShortTime(time), "07:08");
  EXPECT_EQ(env->FormatLongTime(time), "07:08:09");
}

TEST(FileTimeTest, ConvertsToLocalTime) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  linux_time::ZoneChanged();
  Env* env = Env::Default();
  LocalDateTime local;
  // 2020-05-06 07:08:09.250 UTC.
  const uint64_t fileTime = (1588748889ull + 11644473600ull) * 10000000ull + 2500000;
  ASSERT_TRUE(env->FileTimeToLocal(fileTime, &local));
  EXPECT_EQ(local.year, 2020);
  EXPECT_EQ(local.month, 5);
  EXPECT_EQ(local.day, 6);
  EXPECT_EQ(local.hour, 7);
  EXPECT_EQ(local.minute, 8);
  EXPECT_EQ(local.second, 9);
  EXPECT_EQ(local.millisecond, 250);
  ASSERT_TRUE(env->FileTimeToLocal(0, &local));
  EXPECT_EQ(local.year, 1601);
  ::unsetenv("TZ");
  ::tzset();
  linux_time::ZoneChanged();
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

// The item's size-and-date text in a child process that runs in `locale`
// (the formats are read from the user's locale once per process), from
// locales compiled by localedef into the build folder.
constexpr char kLocaleChildVariable[] = "TAVRO_ITEM_TEXT_LOCALE_CHILD";

TEST(ItemTextInLocalesTest, DateAndTimeWithoutSecondsInEveryLocale) {
  if (std::getenv(kLocaleChildVariable) != nullptr) {
    const LocalDateTime time{2020, 12, 26, 17, 8, 9, 0};
    std::printf("item text <%s>\n", SizeAndDateText(1234567, time, Env::Default()).c_str());
    return;
  }
  if (std::system("command -v localedef >/dev/null && test -d /usr/share/i18n/locales") != 0)
    GTEST_SKIP() << "no locale sources (package locales)";
  const struct {
    const char* locale;
    const char* text;
  } cases[] = {
      {"ja_JP", "1,234,567 bytes, 2020年12月26日 17時08分"},
      {"ko_KR", "1,234,567 bytes, 2020년 12월 26일 17시 08분"},
      {"zh_CN", "1,234,567 bytes, 2020年12月26日 17时08分"},
      {"zh_TW", "1,234,567 bytes, 2020年12月26日 17時08分"},
      {"en_US", "1,234,567 bytes, 12/26/2020 05:08 PM"},
      {"de_DE", "1.234.567 bytes, 26.12.2020 17:08"},
      {"fi_FI", "1\u202f234\u202f567 bytes, 26.12.2020 17.08"},
      {"el_GR", "1.234.567 bytes, 26/12/2020 05:08 μμ"},
      {"ar_SA", "1,234,567 bytes, السبت 26 ديسمبر 2020 17:08"},
  };
  const std::string folder = std::string(TAVRO_BINARY_DIR) + "/locales";
  std::string compile = "mkdir -p '" + folder + "' && cd '" + folder + "' && { ";
  for (const auto& c : cases)
    // A path with a "/" writes a folder; a bare name would go into the
    // system's locale archive.
    compile += "test -d " + std::string(c.locale) + ".UTF-8 || localedef -i " + c.locale + " -f UTF-8 ./" +
               c.locale + ".UTF-8 2>/dev/null & ";
  compile += "wait; }";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const auto& c : cases) {
    const testing::ProcessResult child = testing::RunProcess(
        {self, "--gtest_filter=ItemTextInLocalesTest.DateAndTimeWithoutSecondsInEveryLocale"}, nullptr,
        std::vector<std::string>{std::string(kLocaleChildVariable) + "=1", "LOCPATH=" + folder,
                                 "LC_ALL=" + std::string(c.locale) + ".UTF-8", "TZ=UTC"});
    const size_t open = child.out.find("item text <"), close = child.out.find(">\n", open);
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << c.locale << child.out;
    EXPECT_EQ(child.out.substr(open + 11, close - open - 11), c.text) << c.locale;
  }
}

}  // namespace
}  // namespace tavro
