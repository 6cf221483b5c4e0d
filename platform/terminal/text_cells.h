// Character cells of UTF-16 text on a terminal, and text laid out in them.
#ifndef TAVRO_PLATFORM_TERMINAL_TEXT_CELLS_H_
#define TAVRO_PLATFORM_TERMINAL_TEXT_CELLS_H_

#include <string>

namespace tavro::window::internal {

// Cells one character fills: East Asian wide characters two, combining
// marks none, everything else one.
int CodePointCells(char32_t c);

// Cells the text fills.
int CellWidth(const std::u16string& text);

// The text broken into lines of at most `cells` cells: at blanks, between
// wide characters (Chinese and Japanese put none between words), and inside
// a word only when the word alone is longer than a line. The text's own
// line breaks ("\n") stay; so do the blanks a line starts with (an indent),
// while the blanks where a line is broken go.
std::u16string Wrapped(const std::u16string& text, int cells);

// The end of the text that fits `cells` cells, after "..." when something
// had to go.
std::u16string TailFitted(const std::u16string& text, int cells);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_TEXT_CELLS_H_
