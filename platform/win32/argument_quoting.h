// A program's arguments as one Windows command-line text.
#ifndef TAVRO_PLATFORM_WIN32_ARGUMENT_QUOTING_H_
#define TAVRO_PLATFORM_WIN32_ARGUMENT_QUOTING_H_

#include <string>
#include <vector>

namespace tavro::win32 {

// The arguments joined by blanks, each quoted so that the C runtime's (and
// CommandLineToArgvW's) reading of a command line gives it back unchanged:
// blanks, quotes and backslashes before quotes included.
std::u16string QuotedArguments(const std::vector<std::u16string>& arguments);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_ARGUMENT_QUOTING_H_
