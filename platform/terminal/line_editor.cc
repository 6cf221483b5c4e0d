/*
 * Edits one line in a loop that reads a key, changes the text or the cursor, and redraws the whole
 * line, until a key ends it. The text is held as UTF-32, so a cursor step or a deletion is one
 * code point and cannot split a surrogate pair. Text too long for the terminal is shown through a
 * window whose start EditLine keeps between redraws.
 */
#include "platform/terminal/line_editor.h"

#include <algorithm>

#include "platform/terminal/text_cells.h"
#include "platform/utf.h"

namespace tavro::window::internal {

namespace {

bool IsBlank(char32_t c) { return c == U' ' || c == U'/'; }

std::u16string ToUtf16(const std::u32string& text) { return utf::Utf32ToUtf16(text); }

std::u32string ToUtf32(const std::u16string& text) { return utf::Utf16ToUtf32(text); }

int Cells(const std::u32string& text, size_t from, size_t to) { return CellWidth(ToUtf16(text.substr(from, to - from))); }

// Draws the marker and the part of the line around the cursor that fits,
// and puts the terminal's cursor where the editing cursor is.
void Draw(TerminalIo& io, const std::u16string& marker, const std::u32string& text, size_t cursor, size_t* first) {
  // The spare cell keeps the line off the last column, where a terminal may wrap: 80 columns and a
  // 2-cell marker leave 77.
  const int room = std::max(4, io.Columns() - CellWidth(marker) - 1);
  // The window moves only when the cursor would leave it; the loop below keeps one cell free for
  // the cursor itself.
  if (cursor < *first) *first = cursor;
  while (Cells(text, *first, cursor) > room - 1) ++*first;
  size_t last = cursor;
  while (last < text.size() && Cells(text, *first, last + 1) <= room) ++last;
  // The final sequence erases what a longer earlier line left on the right.
  std::u16string line = u"\r" + marker + ToUtf16(text.substr(*first, last - *first)) + u"\x1b[K";
  const int back = Cells(text, cursor, last);
  io.Write(line);
  // Skipped for 0, which terminals take as a move by one.
  if (back > 0) io.WriteBytes("\x1b[" + std::to_string(back) + "D");
}

}  // namespace

EditResult EditLine(TerminalIo& io, const std::u16string& marker, const std::u16string& proposed, bool hidden) {
  // Lasts for the whole edit; its destructor ends raw mode on each return below.
  TerminalIo::RawMode raw(io);
  std::u32string text = ToUtf32(proposed);
  size_t cursor = text.size();
  size_t first = 0;
  auto redraw = [&] {
    if (hidden)
      io.Write(u"\r" + marker + u"\x1b[K");
    else
      Draw(io, marker, text, cursor, &first);
  };
  redraw();
  for (;;) {
    const Key key = io.ReadKey();
    switch (key.kind) {
      case Key::kEnter:
        io.WriteBytes("\n");
        // `end` means nothing when a line is returned, so look at `line` first.
        return {ToUtf16(text), EditEnd::kEscape};
      case Key::kEscape:
        io.WriteBytes("\n");
        return {std::nullopt, EditEnd::kEscape};
      // Ctrl-D comes here too, and gives up the text even when the line is not empty.
      case Key::kEnd_Input:
        io.WriteBytes("\n");
        return {std::nullopt, EditEnd::kEndOfInput};
      case Key::kStop:
        io.WriteBytes("\n");
        return {std::nullopt, EditEnd::kStop};
      case Key::kChar:
        text.insert(cursor++, 1, key.c);
        break;
      case Key::kBackspace:
        if (cursor > 0) text.erase(--cursor, 1);
        break;
      case Key::kDelete:
        if (cursor < text.size()) text.erase(cursor, 1);
        break;
      case Key::kLeft: if (cursor > 0) --cursor; break;
      case Key::kRight: if (cursor < text.size()) ++cursor; break;
      case Key::kHome: cursor = 0; break;
      case Key::kEnd: cursor = text.size(); break;
      case Key::kControl:
        switch (key.c) {
          case 'a': cursor = 0; break;
          case 'e': cursor = text.size(); break;
          case 'b': if (cursor > 0) --cursor; break;
          case 'f': if (cursor < text.size()) ++cursor; break;
          case 'k': text.erase(cursor); break;
          case 'u': text.erase(0, cursor); cursor = 0; break;
          case 'w': {
            // Back over blanks and folder delimiters, then over the word.
            size_t from = cursor;
            while (from > 0 && IsBlank(text[from - 1])) --from;
            while (from > 0 && !IsBlank(text[from - 1])) --from;
            // With the cursor at its end, "/home/user/" becomes "/home/".
            text.erase(from, cursor - from);
            cursor = from;
            break;
          }
          default: break;
        }
        break;
      default:
        break;
    }
    redraw();
  }
}

}  // namespace tavro::window::internal
