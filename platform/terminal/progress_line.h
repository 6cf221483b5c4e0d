// The run's progress as the terminal shows it: one line fitted to the
// terminal's width, and the line that closes the run.
#ifndef TAVRO_PLATFORM_TERMINAL_PROGRESS_LINE_H_
#define TAVRO_PLATFORM_TERMINAL_PROGRESS_LINE_H_

#include <cstdint>
#include <string>

namespace tavro::window::internal {

struct ProgressFigures {
  int percent = 0;             // 0 to 100
  std::u16string status;       // the view's own words beside the bar ("45% completed"); may be empty
  std::u16string item;         // what is being done ("Extracting: ..."); may be empty
  uint64_t done = 0, total = 0;  // bytes; total 0 when not known
  double seconds = 0;          // since the run began
};

// "[#####-----]  45% completed  18.0 / 40.0 MiB  6.1 MiB/s  0:04 left  <item>"
// in at most `cells` cells. The bar (10 to 30 cells) and the item (cut
// from its start) share what the others leave: the bar up to 20 cells
// first, then the item, then the bar again;
// where the line is too narrow the parts give way in this order: the item
// (when fewer than 24 cells would be left for it), the rate, the amount, the
// time left, the bar.
std::u16string ProgressLine(const ProgressFigures& figures, int cells);

// Cells ProgressLine leaves for the item once the other parts have theirs
// (at least 0).
int ItemCells(const ProgressFigures& figures, int cells);

// "3 files, 40.0 MiB in 2.1 s".
std::u16string ClosingLine(uint64_t files, uint64_t bytes, double seconds);

// "512 B", "18.0 KiB", "1.5 GiB".
std::string Amount(uint64_t bytes);

}  // namespace tavro::window::internal

#endif  // TAVRO_PLATFORM_TERMINAL_PROGRESS_LINE_H_
