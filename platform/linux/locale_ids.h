// The Windows language id (LOCALE_ILANGUAGE) that stands for a POSIX locale,
// so that the package's language rules, written in those ids, work here.
#ifndef TAVRO_PLATFORM_LINUX_LOCALE_IDS_H_
#define TAVRO_PLATFORM_LINUX_LOCALE_IDS_H_

#include <string>

namespace tavro {

// The locale name that decides the language of messages: the first non-empty
// of LC_ALL, LC_MESSAGES and LANG; empty when none is set.
std::string MessagesLocaleName();

// Four lower-case hex digits for a locale name such as "de_AT.UTF-8@euro".
// The language and territory decide; a known language with a territory not
// in the table gives the language's main id. C, POSIX, an empty name and
// unknown languages give "0409" (US English).
std::string LanguageIdForLocale(const std::string& locale_name);

}  // namespace tavro

#endif  // TAVRO_PLATFORM_LINUX_LOCALE_IDS_H_
