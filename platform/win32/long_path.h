// The form in which the Win32 Env hands every path to the system: the long
// form, which lifts the 260-character limit and takes every character
// literally (no trailing dots or blanks dropped, no "." or ".." resolved).
#ifndef TAVRO_PLATFORM_WIN32_LONG_PATH_H_
#define TAVRO_PLATFORM_WIN32_LONG_PATH_H_

#include <string>

namespace tavro::win32 {

// "\\?\UNC\server\share..." for "\\server\share...", "\\?\" + path for a
// drive path; a path already in the long form stays as it is. Empty for a
// relative or empty path, which the system would otherwise resolve against
// the current folder.
std::wstring LongPath(const std::u16string& path);

// Between the Env's UTF-16 strings and the API's wchar_t ones (both 16-bit).
std::wstring Wide(const std::u16string& text);
std::u16string FromWide(const wchar_t* text, size_t length);
std::u16string FromWide(const std::wstring& text);

}  // namespace tavro::win32

#endif  // TAVRO_PLATFORM_WIN32_LONG_PATH_H_
