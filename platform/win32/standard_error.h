// One line on standard error (or output) for whoever started the program.
#ifndef TAVRO_PLATFORM_WIN32_STANDARD_ERROR_H_
#define TAVRO_PLATFORM_WIN32_STANDARD_ERROR_H_

#include <string>

#include "platform/win32/windows_api.h"

namespace tavro::win32 {

// A console takes `line` as it is; a file or pipe gets it in UTF-8. The
// line ending is added.
void WriteStandardError(const std::u16string& line);
// The same on standard output.
void WriteStandardOutput(const std::u16string& line);

// A standard handle of the process (STD_INPUT_HANDLE, ...). A program of
// the window subsystem started from a console gets none: then its parent's
// console is attached, once, and stands in for every handle missing.
// nullptr when there is neither.
HANDLE StandardHandle(DWORD which);

// `handle` is a console's input or screen buffer.
bool IsConsole(HANDLE handle);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_STANDARD_ERROR_H_
