// <windows.h> for the Win32 Env. The API's DeleteFile macro would rename
// Env::DeleteFile in every file that sees it; the Env calls DeleteFileW.
#ifndef TAVRO_PLATFORM_WIN32_WINDOWS_API_H_
#define TAVRO_PLATFORM_WIN32_WINDOWS_API_H_

#include <windows.h>
#undef DeleteFile

#endif  // TAVRO_PLATFORM_WIN32_WINDOWS_API_H_
