// Conversions of UTF-8 text to the 8-bit code pages a package can carry.
#ifndef TAVRO_TOOLS_LANGUAGES_CODE_PAGE_H_
#define TAVRO_TOOLS_LANGUAGES_CODE_PAGE_H_

#include <optional>
#include <string>
#include <string_view>

namespace tavro::languages {

// The number in a code-page name: 1252 for "WINDOWS-1252", 932 for "CP932";
// nothing for any other form.
std::optional<unsigned> CodePageNumber(std::string_view name);

// Whether the code-page converter knows `name`.
bool CodePageKnown(const std::string& name);

// `utf8` in code page `name`; nothing when a character has no place there
// (no substitution, no transliteration).
std::optional<std::string> EncodeUtf8As(std::string_view utf8, const std::string& name);

}  // namespace tavro::languages

#endif  // TAVRO_TOOLS_LANGUAGES_CODE_PAGE_H_
