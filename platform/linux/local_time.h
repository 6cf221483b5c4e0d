// Between the broken-down LocalDateTime and the C library's struct tm.
#ifndef TAVRO_PLATFORM_LINUX_LOCAL_TIME_H_
#define TAVRO_PLATFORM_LINUX_LOCAL_TIME_H_

#include <ctime>

#include "platform/env.h"

namespace tavro::linux_time {

// tm_isdst is -1 (the rules for that date decide); weekday and day of the
// year are filled in for formats that show them.
struct tm ToTm(const LocalDateTime& time);
LocalDateTime FromTm(const struct tm& parts, int millisecond);

}  // namespace tavro::linux_time

#endif  // TAVRO_PLATFORM_LINUX_LOCAL_TIME_H_
