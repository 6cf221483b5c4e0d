// The two small text services of start-up and the window: 8-bit settings
// text to UTF-16, and one item of the user's locale.
#ifndef TAVRO_STARTUP_TEXT_SERVICES_H_
#define TAVRO_STARTUP_TEXT_SERVICES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "startup/sfx_run.h"

namespace tavro {

// Locale items that QueryLocaleInfo answers (values as the Win32 API has them).
inline constexpr uint32_t kLocaleILanguage = 0x0001;

// 8-bit text in the system code page to UTF-16, up to its first NUL byte.
std::u16string AnsiToUtf16(const std::string& text);

// A text of the run's own: a settings text, or a text of the chosen
// language once the product name is in it. In UTF-8 when the package says
// its settings texts are (SfxRun::Utf8Texts), in the system code page
// otherwise; up to its first NUL byte.
std::u16string RunTextToUtf16(const SfxRun& run, const std::string& text);
// A text to be joined with the run's own texts (a folder, a name), in
// their encoding.
std::string Utf16ToRunText(const SfxRun& run, const std::u16string& text);
// 8-bit text in the system code page, as the system gives it (a command
// line argument, a folder), in the encoding of the run's own texts.
std::string AnsiToRunText(const SfxRun& run, const std::string& text);

// One item of the user's default locale; empty when the item is unknown.
std::string QueryLocaleInfo(uint32_t item);

}  // namespace tavro

#endif  // TAVRO_STARTUP_TEXT_SERVICES_H_
