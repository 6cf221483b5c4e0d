// Path shortening on fuzzed UTF-16 paths and widths. Text widths come from
// a fixed per-character rule in place of a font, which needs a display.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/path.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/szsfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  if (size < 2) return 0;
  const int max_width = int(data[0] | data[1] << 8) - 1000;
  std::u16string path;
  for (size_t i = 2; i + 1 < size; i += 2) path += char16_t(data[i] | data[i + 1] << 8);
  const TextMeasure measure = [](const std::u16string& text) {
    int width = 0;
    for (char16_t c : text) width += 3 + c % 7;
    return width;
  };
  const std::u16string shortened = ShortenPathToWidth(path, measure, max_width);
  std::u16string folder = path;
  CutFirstFolder(folder);
  // However far it is cut, the file name stays whole at the end.
  const std::u16string name = path::NamePart(path);
  if (shortened.size() < name.size() || shortened.compare(shortened.size() - name.size(), name.size(), name) != 0)
    fuzz::Fail("the file name was cut");
  return 0;
}
