// The size-and-date text, the DOS time window and the path check, and the
// Env's regional formats they rest on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/item_text.h"
#include "platform/env.h"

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
  FixedFormats fifteen("123456789012345");
  EXPECT_EQ(SizeAndDateText(5, time, &fifteen), "5 bytes, 123456789012345 07:08");
  FixedFormats sixteen("1234567890123456");
  EXPECT_EQ(SizeAndDateText(5, time, &sixteen), "5 bytes,  07:08");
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
}

}  // namespace
}  // namespace tavro
