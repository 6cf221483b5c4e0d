#include "platform/terminal/progress_line.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/terminal/text_cells.h"

namespace tavro::window::internal {

namespace {

constexpr int kBarMin = 10, kBarReadable = 20, kBarMax = 30;
// Before this much of the run a rate says nothing yet.
constexpr double kRateAfterSeconds = 0.5;

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};

int UnitOf(uint64_t bytes) {
  int unit = 0;
  for (uint64_t scaled = bytes; scaled >= 1024 && unit < 6; scaled /= 1024) ++unit;
  return unit;
}

std::string InUnit(uint64_t bytes, int unit) {
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(bytes));
  } else {
    double value = double(bytes);
    for (int i = 0; i < unit; ++i) value /= 1024;
    std::snprintf(text, sizeof text, "%.1f", value);
  }
  return text;
}

std::string Duration(double seconds) {
  const auto s = static_cast<unsigned long long>(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%llu:%02llu", s / 60, s % 60);
  return text;
}

std::u16string Bar(int percent, int cells) {
  const int inside = cells - 2;
  const int full = std::clamp(percent, 0, 100) * inside / 100;
  return u"[" + std::u16string(size_t(full), u'#') + std::u16string(size_t(inside - full), u'-') + u"]";
}

// The item shows when it gets at least this much (or all it needs).
constexpr int kItemMin = 24;

// The parts in the order of the line. `keep` orders their giving way; the
// bar and the item stretch from their least to their most.
struct Part {
  enum Kind { kBar, kText, kItem } kind;
  std::u16string text;
  int keep;  // higher stays longer
  int least = 0, most = 0;
};

std::vector<Part> Parts(const ProgressFigures& f, int item_cells) {
  std::vector<Part> parts;
  parts.push_back({Part::kBar, u"", 6, kBarMin, kBarMax});
  std::u16string status = f.status;
  if (status.empty()) status = Ascii(std::to_string(f.percent) + "%");
  parts.push_back({Part::kText, status, 7});
  if (f.total > 0) {
    const int unit = UnitOf(f.total);
    const std::string amount = InUnit(std::min(f.done, f.total), unit) + " / " + InUnit(f.total, unit);
    parts.push_back({Part::kText, Ascii(amount + " " + kUnits[unit]), 3});
    const bool known = f.seconds >= kRateAfterSeconds && f.done > 0;
    const double rate = known ? double(f.done) / f.seconds : 0;
    parts.push_back({Part::kText, Ascii(known ? Amount(uint64_t(rate)) + "/s" : "-- B/s"), 2});
    const uint64_t rest = f.total - std::min(f.done, f.total);
    const std::string left = rest == 0 ? Duration(0) : known ? Duration(double(rest) / rate) : "-:--";
    parts.push_back({Part::kText, Ascii(left + " left"), 4});
  }
  if (item_cells > 0) parts.push_back({Part::kItem, f.item, 1, std::min(kItemMin, item_cells), item_cells});
  for (Part& part : parts)
    if (part.kind == Part::kText) part.least = part.most = CellWidth(part.text);
  return parts;
}

int Least(const std::vector<Part>& parts, const std::vector<bool>& shown) {
  int cells = 0, count = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!shown[i]) continue;
    cells += parts[i].least;
    ++count;
  }
  return cells + 2 * std::max(0, count - 1);
}

// Which parts stand on a line of `cells`, and the cells each gets: the
// weakest go until the rest fit, then those that fit again come back,
// strongest first; what is left stretches the bar, the item, the bar again.
std::vector<int> Fit(const std::vector<Part>& parts, int cells) {
  std::vector<bool> shown(parts.size(), true);
  while (Least(parts, shown) > cells && std::count(shown.begin(), shown.end(), true) > 1) {
    size_t weakest = parts.size();
    for (size_t i = 0; i < parts.size(); ++i)
      if (shown[i] && (weakest == parts.size() || parts[i].keep < parts[weakest].keep)) weakest = i;
    shown[weakest] = false;
  }
  std::vector<size_t> gone;
  for (size_t i = 0; i < parts.size(); ++i)
    if (!shown[i]) gone.push_back(i);
  std::sort(gone.begin(), gone.end(), [&](size_t a, size_t b) { return parts[a].keep > parts[b].keep; });
  for (size_t i : gone) {
    shown[i] = true;
    if (Least(parts, shown) > cells) shown[i] = false;
  }
  std::vector<int> given(parts.size(), 0);
  int left = cells - Least(parts, shown);
  for (size_t i = 0; i < parts.size(); ++i)
    if (shown[i]) given[i] = parts[i].least;
  // The bar first grows to a readable width, then the item to all it needs.
  const std::pair<Part::Kind, int> stretches[] = {{Part::kBar, kBarReadable}, {Part::kItem, 0}, {Part::kBar, 0}};
  for (const auto& [kind, up_to] : stretches)
    for (size_t i = 0; i < parts.size(); ++i)
      if (shown[i] && parts[i].kind == kind) {
        const int most = up_to > 0 ? std::min(up_to, parts[i].most) : parts[i].most;
        const int more = std::clamp(most - given[i], 0, std::max(0, left));
        given[i] += more;
        left -= more;
      }
  return given;
}

}  // namespace

std::string Amount(uint64_t bytes) {
  const int unit = UnitOf(bytes);
  return InUnit(bytes, unit) + " " + kUnits[unit];
}

int ItemCells(const ProgressFigures& figures, int cells) {
  // However long the item could be: the cells it would get.
  const std::vector<Part> parts = Parts(figures, cells);
  const std::vector<int> given = Fit(parts, cells);
  return parts.back().kind == Part::kItem ? given.back() : 0;
}

std::u16string ProgressLine(const ProgressFigures& figures, int cells) {
  const std::vector<Part> parts = Parts(figures, figures.item.empty() ? 0 : CellWidth(figures.item));
  const std::vector<int> given = Fit(parts, cells);
  std::u16string line;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (given[i] == 0) continue;
    if (!line.empty()) line += u"  ";
    switch (parts[i].kind) {
      case Part::kBar: line += Bar(figures.percent, given[i]); break;
      case Part::kText: line += parts[i].text; break;
      case Part::kItem: line += TailFitted(parts[i].text, given[i]); break;
    }
  }
  // Even a part alone may be wider than a narrow terminal.
  while (!line.empty() && CellWidth(line) > cells) {
    const bool pair = line.size() >= 2 && line.back() >= 0xDC00 && line.back() <= 0xDFFF;
    line.resize(line.size() - (pair ? 2 : 1));
  }
  return line;
}

std::u16string ClosingLine(uint64_t files, uint64_t bytes, double seconds) {
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", seconds);
  return Ascii(std::to_string(files) + (files == 1 ? " file, " : " files, ") + Amount(bytes) + " in " + time + " s");
}

}  // namespace tavro::window::internal
