// One line on standard error (or output) for whoever started the program.
#ifndef TAVRO_PLATFORM_WIN32_STANDARD_ERROR_H_
#define TAVRO_PLATFORM_WIN32_STANDARD_ERROR_H_

#include <string>

namespace tavro::win32 {

// A console takes `line` as it is; a file or pipe gets `ansi_line`, the same
// text in the system code page. The line ending is added.
void WriteStandardError(const std::u16string& line, const std::string& ansi_line);
// The same on standard output.
void WriteStandardOutput(const std::u16string& line, const std::string& ansi_line);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_STANDARD_ERROR_H_
