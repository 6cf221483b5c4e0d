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

// `text`, written in code page `name`, as UTF-8; nothing when it holds a byte
// sequence the code page does not define.
std::optional<std::string> DecodeAsUtf8(std::string_view text, const std::string& name);

// The iconv name of Windows code page `number`: "CP932", "WINDOWS-1252".
std::string CodePageName(unsigned number);

}  // namespace tavro::languages

#endif  // TAVRO_TOOLS_LANGUAGES_CODE_PAGE_H_
