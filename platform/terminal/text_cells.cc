#include "platform/terminal/text_cells.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/utf.h"

namespace tavro::window::internal {

namespace {

// Where the system does not say, these ranges cover the scripts of the
// stub's languages.
int FallbackWidth(char32_t c) {
  if (c < 0x20) return 0;
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F)) return 0;
  return utf::IsEastAsianWide(c) ? 2 : 1;
}

// A word to place on a line, with the blanks before it.
struct Piece {
  std::u16string gap, word;
  int gap_cells = 0, word_cells = 0;
};

// The next piece of `line` from *i: blanks, then a word that ends before a
// blank or after a wide character. False when only blanks were left.
bool NextPiece(const std::u16string& line, size_t* i, Piece* piece) {
  *piece = Piece();
  while (*i < line.size() && line[*i] == u' ') piece->gap += line[(*i)++];
  piece->gap_cells = int(piece->gap.size());
  while (*i < line.size() && line[*i] != u' ') {
    size_t next = *i;
    const int cells = CodePointCells(utf::NextCodePoint(line, &next));
    if (cells == 2 && !piece->word.empty()) break;
    piece->word.append(line, *i, next - *i);
    piece->word_cells += cells;
    *i = next;
    if (cells == 2) break;
  }
  return !piece->word.empty();
}

void WrapLine(const std::u16string& line, int cells, std::u16string* out) {
  std::u16string current;
  int used = 0;
  bool first = true;
  size_t i = 0;
  Piece piece;
  while (NextPiece(line, &i, &piece)) {
    if (!first && used + piece.gap_cells + piece.word_cells <= cells) {
      current += piece.gap + piece.word;
      used += piece.gap_cells + piece.word_cells;
      continue;
    }
    if (!first) {
      *out += current + u"\n";
      current.clear();
      used = 0;
    }
    // A line's indent stays where the word still fits behind it.
    if (first && piece.gap_cells + piece.word_cells <= cells) {
      current = piece.gap;
      used = piece.gap_cells;
    }
    first = false;
    // A word longer than the line goes in slices of a line each.
    for (size_t k = 0; k < piece.word.size();) {
      size_t next = k;
      const int c = CodePointCells(utf::NextCodePoint(piece.word, &next));
      if (used + c > cells && used > 0) {
        *out += current + u"\n";
        current.clear();
        used = 0;
      }
      current.append(piece.word, k, next - k);
      used += c;
      k = next;
    }
  }
  *out += current;
}

}  // namespace

int CodePointCells(char32_t c) {
  const int w = console::SystemCellWidth(c);
  return w >= 0 ? w : FallbackWidth(c);
}

int CellWidth(const std::u16string& text) {
  int cells = 0;
  for (size_t i = 0; i < text.size();) cells += CodePointCells(utf::NextCodePoint(text, &i));
  return cells;
}

std::u16string Wrapped(const std::u16string& text, int cells) {
  cells = std::max(cells, 1);
  std::u16string out;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\n', start);
    WrapLine(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start), cells, &out);
    if (end == std::u16string::npos) return out;
    out += u'\n';
    start = end + 1;
  }
}

std::u16string TailFitted(const std::u16string& text, int cells) {
  if (CellWidth(text) <= cells) return text;
  if (cells < 4) return std::u16string();
  // Whole characters from the end, as many as fit behind the dots.
  size_t start = text.size();
  int used = 3;
  while (start > 0) {
    size_t at = start - 1;
    if (at > 0 && text[at] >= 0xDC00 && text[at] <= 0xDFFF && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF) --at;
    size_t next = at;
    const int c = CodePointCells(utf::NextCodePoint(text, &next));
    if (used + c > cells) break;
    used += c;
    start = at;
  }
  return u"..." + text.substr(start);
}

}  // namespace tavro::window::internal
