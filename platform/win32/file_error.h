// The calling thread's last file failure in the Win32 Env, kept when a call
// fails so that a later call cannot overwrite the system's error first.
#ifndef TAVRO_PLATFORM_WIN32_FILE_ERROR_H_
#define TAVRO_PLATFORM_WIN32_FILE_ERROR_H_

#include <cstdint>

#include "platform/env.h"

namespace tavro::win32 {

// Keeps the system error code as the thread's last failure; returns false
// for the caller's return.
bool Fail(uint32_t error);
// Fail with GetLastError().
bool FailLast();
// As Fail, with FileFault::kLink whatever the code says.
bool FailLink(uint32_t error);
const FileError& LastError();

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_FILE_ERROR_H_
