// Local date and time to UTC without mktime, against mktime itself in time
// zones with and without daylight saving (POSIX rules, no zone files needed).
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
  }
  void TearDown() override {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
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

INSTANTIATE_TEST_SUITE_P(Zones, LocalToUtcTest,
                         ::testing::Values(ZoneCase{"Utc", "UTC0"}, ZoneCase{"CentralEurope", "CET-1CEST,M3.5.0,M10.5.0/3"},
                                           ZoneCase{"EasternUs", "EST5EDT,M3.2.0,M11.1.0"},
                                           ZoneCase{"India", "<+0530>-5:30"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
