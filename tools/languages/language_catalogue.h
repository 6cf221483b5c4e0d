// What every language of a package must agree on: its place (1 to 32), the
// primary language of its Windows language id, and the code page its texts
// are written in for Windows packages.
#ifndef TAVRO_TOOLS_LANGUAGES_LANGUAGE_CATALOGUE_H_
#define TAVRO_TOOLS_LANGUAGES_LANGUAGE_CATALOGUE_H_

#include <string_view>

namespace tavro::languages {

inline constexpr int kLanguageCount = 32;
inline constexpr int kStringCount = 67;
inline constexpr std::string_view kUndefined = "{undefined}";
inline constexpr std::string_view kProductPlaceholder = "%Tavro Product%";

struct CatalogueLanguage {
  std::string_view name;
  unsigned primary_language;  // low 10 bits of the language id
  unsigned code_page;
};

// Language `index` (1 to 32).
const CatalogueLanguage& LanguageAt(int index);

// Whether string `id` of language `index` must hold the product placeholder,
// given whether the English text does. Japanese word order names the product
// once, in the missing-archive message alone.
bool PlaceholderExpected(int index, int id, bool english_has_it);

}  // namespace tavro::languages

#endif  // TAVRO_TOOLS_LANGUAGES_LANGUAGE_CATALOGUE_H_
