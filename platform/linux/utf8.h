// UTF-8 <-> UTF-16 for the Linux Env. File names on Linux are byte strings;
// the Env reads and writes them as UTF-8, whatever the locale's charset.
#ifndef TAVRO_PLATFORM_LINUX_UTF8_H_
#define TAVRO_PLATFORM_LINUX_UTF8_H_

#include <string>

namespace tavro::linux_text {

// Invalid input (a broken sequence, a lone surrogate) becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace tavro::linux_text

#endif  // TAVRO_PLATFORM_LINUX_UTF8_H_
