// Between the Env's LocalDateTime and the API's SYSTEMTIME.
#ifndef TAVRO_PLATFORM_WIN32_SYSTEM_TIME_H_
#define TAVRO_PLATFORM_WIN32_SYSTEM_TIME_H_

#include "platform/env.h"
#include "platform/win32/windows_api.h"

namespace tavro::win32 {

// The weekday is left 0; the API's conversions do not read it.
SYSTEMTIME ToSystemTime(const LocalDateTime& time);
LocalDateTime FromSystemTime(const SYSTEMTIME& time);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_SYSTEM_TIME_H_
