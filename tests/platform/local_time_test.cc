// Local date and time to UTC without mktime, and back without localtime_r,
// against the C library itself in time zones with and without daylight
// saving (POSIX rules, no zone files needed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/linux/local_time.h"

namespace tavro::testing {
namespace {

struct ZoneCase {
  const char* name;
  const char* tz;
};
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class LocalToUtcTest : public ::testing::TestWithParam<ZoneCase> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("TZ", GetParam().tz, 1);
    ::tzset();
    linux_time::ZoneChanged();
  }
  void TearDown() override {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    linux_time::ZoneChanged();
  }
  bool had_ = false;
  std::string old_;
};

TEST_P(LocalToUtcTest, AgreesWithMktime) {
  // Winter and summer, both sides of a change, the ends of the file-time
  // range and a leap day; none inside an hour that a change skips or repeats.
  const LocalDateTime dates[] = {
      {1980, 1, 1, 0, 0, 0, 0},    {2107, 12, 31, 23, 59, 58, 0}, {2024, 2, 29, 12, 30, 0, 0},
      {2025, 1, 15, 8, 0, 0, 0},   {2025, 7, 15, 8, 0, 0, 0},     {2025, 3, 30, 1, 59, 58, 0},
      {2025, 3, 30, 3, 0, 0, 0},   {2025, 10, 26, 4, 0, 0, 0},    {2025, 3, 9, 1, 0, 0, 0},
      {2025, 11, 2, 3, 0, 0, 0},   {1970, 1, 1, 0, 0, 0, 0},
  };
  for (const LocalDateTime& date : dates) {
    struct tm forMktime = linux_time::ToTm(date);
    const time_t expected = std::mktime(&forMktime);
    time_t seconds = 0;
    ASSERT_TRUE(linux_time::LocalToUtc(date, &seconds));
    EXPECT_EQ(seconds, expected) << date.year << "-" << date.month << "-" << date.day << " " << date.hour;
  }
}

class UtcToLocalTest : public LocalToUtcTest {};

TEST_P(UtcToLocalTest, AgreesWithLocaltime) {
  // Seconds around the changes of 2025 in the zones below (and the same
  // moments elsewhere), each converted twice: what a thread keeps of the
  // zone must give what the C library gives.
  const time_t around[] = {1743296400, 1761440400, 1741503600, 1762066800, 1743297407, 0, 4354819199};
  for (const time_t middle : around) {
    for (time_t moment = middle - 1800; moment <= middle + 1800; moment += 7) {
      struct tm expected;
      ASSERT_NE(::localtime_r(&moment, &expected), nullptr);
      for (int pass = 0; pass < 2; ++pass) {
        LocalDateTime local;
        ASSERT_TRUE(linux_time::UtcToLocal(moment, &local));
        EXPECT_TRUE(local.year == expected.tm_year + 1900 && local.month == expected.tm_mon + 1 &&
                    local.day == expected.tm_mday && local.hour == expected.tm_hour &&
                    local.minute == expected.tm_min && local.second == expected.tm_sec)
            << "at " << moment << " pass " << pass;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalToUtcTest,
                         ::testing::Values(ZoneCase{"Utc", "UTC0"}, ZoneCase{"CentralEurope", "CET-1CEST,M3.5.0,M10.5.0/3"},
                                           ZoneCase{"EasternUs", "EST5EDT,M3.2.0,M11.1.0"},
                                           ZoneCase{"India", "<+0530>-5:30"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Zones, UtcToLocalTest,
                         ::testing::Values(ZoneCase{"Utc", "UTC0"}, ZoneCase{"CentralEurope", "CET-1CEST,M3.5.0,M10.5.0/3"},
                                           ZoneCase{"EasternUs", "EST5EDT,M3.2.0,M11.1.0"},
                                           ZoneCase{"India", "<+0530>-5:30"},
                                           // Changes at odd seconds, inside a quarter of an hour.
                                           ZoneCase{"OddChanges", "<XST>-1<XDT>,M3.5.0/2:07:13,M10.5.0/3:01:02"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
