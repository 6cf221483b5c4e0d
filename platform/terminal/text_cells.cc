#include "platform/terminal/text_cells.h"

#include "platform/console.h"

#include "platform/utf.h"

namespace tavro::window::internal {

namespace {

// Where the system does not say, these ranges cover the scripts of the
// stub's languages.
int FallbackWidth(char32_t c) {
  if (c < 0x20) return 0;
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F)) return 0;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD))
    return 2;
  return 1;
}

}  // namespace

int CellWidth(const std::u16string& text) {
  int cells = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = utf::NextCodePoint(text, &i);
    const int w = console::SystemCellWidth(c);
    cells += w >= 0 ? w : FallbackWidth(c);
  }
  return cells;
}

}  // namespace tavro::window::internal
