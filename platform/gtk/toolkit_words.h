// GTK's own words for its dialogs' buttons ("_Yes", "_Cancel", "_Select"),
// in the language the window speaks rather than the C library's: GTK's
// catalogue for that language is read directly, so that a language without
// an installed locale still gets its words.
#ifndef TAVRO_PLATFORM_GTK_TOOLKIT_WORDS_H_
#define TAVRO_PLATFORM_GTK_TOOLKIT_WORDS_H_

#include <string>
#include <string_view>

namespace tavro::window::internal {

// The translation of `english` in the language set with SetLanguage, with
// GTK's "_" marks; `english` itself where GTK has none.
std::string ToolkitWord(const char* english);

// The translation of `original` in a compiled gettext catalogue (the bytes
// of a .mo file); empty when it holds none or is not a catalogue.
std::string CatalogueLookup(std::string_view bytes, std::string_view original);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_GTK_TOOLKIT_WORDS_H_
