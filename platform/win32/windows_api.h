// <windows.h> for the Win32 Env and window layer. The API's DeleteFile and
// PostMessage macros would rename Env::DeleteFile and Form::PostMessage in
// every file that sees them; the platform calls DeleteFileW and PostMessageW.
#ifndef TAVRO_PLATFORM_WIN32_WINDOWS_API_H_
#define TAVRO_PLATFORM_WIN32_WINDOWS_API_H_

#include <windows.h>
#undef DeleteFile
#undef PostMessage

#endif  // TAVRO_PLATFORM_WIN32_WINDOWS_API_H_
