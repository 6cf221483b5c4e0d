// The two small text services of start-up and the window: 8-bit settings
// text to UTF-16, and one item of the user's locale.
#ifndef TAVRO_STARTUP_TEXT_SERVICES_H_
#define TAVRO_STARTUP_TEXT_SERVICES_H_

#include <cstdint>
#include <string>

namespace tavro {

// Locale items that QueryLocaleInfo answers (values as the Win32 API has them).
inline constexpr uint32_t kLocaleILanguage = 0x0001;

// 8-bit text in the system code page to UTF-16, up to its first NUL byte.
std::u16string AnsiToUtf16(const std::string& text);

// One item of the user's default locale; empty when the item is unknown.
std::string QueryLocaleInfo(uint32_t item);

}  // namespace tavro

#endif  // TAVRO_STARTUP_TEXT_SERVICES_H_
