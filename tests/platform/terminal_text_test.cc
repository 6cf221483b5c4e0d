// Texts as the terminal shows them: names escaped, paragraphs wrapped to
// the width, and the progress line fitted to it.
#include <gtest/gtest.h>

#include <string>

#include "platform/printable.h"
#include "platform/terminal/progress_line.h"
#include "platform/terminal/text_cells.h"

namespace tavro {
namespace {

using window::internal::CellWidth;
using window::internal::ClosingLine;
using window::internal::ItemCells;
using window::internal::ProgressFigures;
using window::internal::ProgressLine;
using window::internal::Wrapped;

TEST(Printable, ControlsAndLoneSurrogatesAreEscaped) {
  const struct {
    std::u16string text;
    std::u16string shown;
    bool keep_line_breaks;
  } cases[] = {
      {u"plain name.txt", u"plain name.txt", false},
      {u"title\x1b]0;owned\x07.txt", u"title\\x1b]0;owned\\x07.txt", false},
      {u"clear\x1b[2J", u"clear\\x1b[2J", false},
      {u"c1\x9b" u"31m\x85\x80\x9f", u"c1\\x9b31m\\x85\\x80\\x9f", false},
      {u"del\x7f", u"del\\x7f", false},
      {u"tab\tline\nbreak\r", u"tab\\x09line\\x0abreak\\x0d", false},
      {u"tab\tline\nbreak\r", u"tab\\x09line\nbreak\r", true},
      {u"\xa0no-break \u00e9 \u4e2d", u"\xa0no-break \u00e9 \u4e2d", false},
      {u"lone \xdc80 high \xd83d end", u"lone \\udc80 high \\ud83d end", false},
      {u"pair \xd83d\xde00 ok", u"pair \xd83d\xde00 ok", false},
      {u"\xd800", u"\\ud800", false},
      {u"back\\slash", u"back\\slash", false},
      // A file name's byte that is not UTF-8, as the plug-in hands it over.
      {u"bad\xefff" u"byte\xef80", u"bad\\xffbyte\\x80", false},
      {u"\xef7f\xf000", u"\xef7f\xf000", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.text, c.keep_line_breaks), c.shown);
  }
  EXPECT_EQ(Printable(std::u16string(u"a\0b", 3)), u"a\\x00b");
  // Shown once more, a shown text stays as it is.
  for (const auto& c : cases) EXPECT_EQ(Printable(Printable(c.text)), Printable(c.text));
}

TEST(WrappedText, BreaksAtBlanksAndBetweenWideCharacters) {
  const struct {
    std::u16string text;
    int cells;
    std::u16string wrapped;
  } cases[] = {
      {u"The compressed files must be extracted before you can use them.", 20,
       u"The compressed files\nmust be extracted\nbefore you can use\nthem."},
      {u"short", 20, u"short"},
      // A word longer than a line is cut; the text's own breaks stay.
      {u"a /very/long/folder/name b\nnext", 8, u"a\n/very/lo\nng/folde\nr/name b\nnext"},
      // An indent stays at the start of a line.
      {u"      1 bytes, date", 12, u"      1\nbytes, date"},
      // Wide characters count two cells and a line may break between them.
      {u"\u5727\u7e2e\u30d5\u30a1\u30a4\u30eb\u3092\u5c55\u958b", 8,
       u"\u5727\u7e2e\u30d5\u30a1\n\u30a4\u30eb\u3092\u5c55\n\u958b"},
      {u"ab \u5c55\u958b\u3057\u307e\u3059", 7, u"ab \u5c55\u958b\n\u3057\u307e\u3059"},
  };
  for (const auto& c : cases) {
    const std::u16string wrapped = Wrapped(c.text, c.cells);
    EXPECT_EQ(wrapped, c.wrapped) << c.cells;
    for (size_t start = 0; start <= wrapped.size();) {
      const size_t end = std::min(wrapped.find(u'\n', start), wrapped.size());
      EXPECT_LE(CellWidth(wrapped.substr(start, end - start)), c.cells);
      start = end + 1;
    }
  }
}

ProgressFigures Halfway() {
  ProgressFigures f;
  f.percent = 45;
  f.status = u"45% completed";
  f.item = u"Extracting: /home/user/out/big.txt";
  f.done = 18u << 20;
  f.total = 40u << 20;
  f.seconds = 3;
  return f;
}

TEST(ProgressLineText, PartsGiveWayInTheirOrderAsTheLineNarrows) {
  const struct {
    int cells;
    std::u16string line;
  } cases[] = {
      {119, u"[############---------------]  45% completed  18.0 / 40.0 MiB  6.0 MiB/s  0:04 left  "
            u"Extracting: /home/user/out/big.txt"},
      {79, u"[##########-------------]  45% completed  18.0 / 40.0 MiB  6.0 MiB/s  0:04 left"},
      {59, u"[######--------]  45% completed  18.0 / 40.0 MiB  0:04 left"},
      {39, u"[####-------]  45% completed  0:04 left"},
      // Narrower than the bar beside the percentage: the time left stays.
      {24, u"45% completed  0:04 left"},
      {12, u"45% complete"},
  };
  for (const auto& c : cases) {
    const std::u16string line = ProgressLine(Halfway(), c.cells);
    EXPECT_EQ(line, c.line) << c.cells;
    EXPECT_LE(CellWidth(line), c.cells);
  }
}

TEST(ProgressLineText, TheItemTakesWhatIsLeftCutFromItsStart) {
  ProgressFigures f = Halfway();
  f.item = u"Extracting: /a/rather/long/folder/name/with/a/file/in/it.txt";
  const int room = ItemCells(f, 100);
  EXPECT_GE(room, 24);
  const std::u16string line = ProgressLine(f, 100);
  EXPECT_EQ(CellWidth(line), 100);
  EXPECT_NE(line.find(u"0:04 left  ..."), std::u16string::npos);
  EXPECT_EQ(line.substr(line.size() - 7), u"/it.txt");
  // Wide characters of a name count two cells.
  f.item = u"\u5c55\u958b: /\u6587\u66f8/\u30d5\u30a1\u30a4\u30eb\u540d\u524d\u304c\u9577\u3044.txt";
  for (int cells : {90, 100, 119}) EXPECT_LE(CellWidth(ProgressLine(f, cells)), cells) << cells;
}

TEST(ProgressLineText, RateAndTimeWaitForTheRunToSayAnything) {
  ProgressFigures f = Halfway();
  f.seconds = 0.1;
  EXPECT_NE(ProgressLine(f, 119).find(u"-- B/s  -:-- left"), std::u16string::npos);
  f.total = 0;  // nothing known yet: the bar and the percentage
  f.status.clear();
  f.item.clear();
  EXPECT_EQ(ProgressLine(f, 40), u"[############----------------]  45%");
}

TEST(ProgressLineText, ClosingLineCountsFilesBytesAndSeconds) {
  EXPECT_EQ(ClosingLine(3, 40u << 20, 2.06), u"3 files, 40.0 MiB in 2.1 s");
  EXPECT_EQ(ClosingLine(1, 512, 0.01), u"1 file, 512 B in 0.0 s");
  EXPECT_EQ(ClosingLine(0, 0, 0), u"0 files, 0 B in 0.0 s");
}

}  // namespace
}  // namespace tavro
