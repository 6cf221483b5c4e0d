// The interface texts: language blocks become rows of LangStrings, the
// user's language id picks the row, and the product name is put into it.
#ifndef TAVRO_STARTUP_LANGUAGE_TABLE_H_
#define TAVRO_STARTUP_LANGUAGE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "startup/sfx_run.h"

namespace tavro {

inline constexpr char kProductPlaceholder[] = "%Tavro Product%";

// Every "2009", then every "2007", then every "2008" becomes "2010".
std::string ApplyYearRule(std::string text);

// Number of strings a body of `length` bytes splits into: its NUL bytes plus one.
uint32_t CountBodyStrings(const uint8_t* body, uint32_t length);

// Fills row `language` (1..32) of `table` from one block body. `buffer`
// holds the body's `length` bytes followed by at least one zero byte; each
// NUL ends a string, and the text after the last NUL is one more string.
// Strings past id 100 and languages outside 1..32 are dropped; the reader
// refuses such bodies before they get here.
void ParseLanguageBlock(TLangTable& table, const uint8_t* buffer, uint32_t length, int language);

// Sets the run's LangIndex, RightToLeft and JapaneseWordOrder from a LOCALE_ILANGUAGE
// text (four lower-case hex digits). An id no rule lists keeps English.
void ChooseLanguage(SfxRun& run, const std::string& language_id);

// The locale name of language `index` (1..32): "en", "de", "pt_BR", "zh_TW"...;
// "en" outside the table.
const char* LocaleNameOf(int index);

// The row of LangIndex with each "%Tavro Product%" replaced by
// `product_name` (all its bytes, NUL bytes included). With the run's
// Utf8Texts the row is made UTF-8 first, as `product_name` is.
void SubstituteProductName(SfxRun& run, const std::string& product_name);

// The replacement on one string, taking the first placeholder again after
// each replacement. A product name that brings the placeholder back would
// never let that end: the replacing stops once `budget` (counted down per
// replacement) is used up or the text has grown past 1 MiB.
std::string ReplaceProductPlaceholder(std::string text, const std::string& product_name,
                                      size_t* budget);

}  // namespace tavro

#endif  // TAVRO_STARTUP_LANGUAGE_TABLE_H_
