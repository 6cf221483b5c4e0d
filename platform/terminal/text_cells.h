// Character cells of UTF-16 text on a terminal.
#ifndef TAVRO_PLATFORM_TERMINAL_TEXT_CELLS_H_
#define TAVRO_PLATFORM_TERMINAL_TEXT_CELLS_H_

#include <string>

namespace tavro::window::internal {

// Cells the text fills: East Asian wide characters two, combining marks
// none, everything else one.
int CellWidth(const std::u16string& text);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_TEXT_CELLS_H_
