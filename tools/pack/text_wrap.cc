#include "tools/pack/text_wrap.h"

#include <cstdint>
#include <vector>

namespace tavro::pack {
namespace {

// Hangul Jamo, CJK with its punctuation and Kana, Hangul syllables, CJK
// compatibility, full-width forms and the supplementary ideographs.
bool Wide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
         (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
         (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

}  // namespace

size_t DisplayColumns(std::string_view text) {
  size_t columns = 0;
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    uint32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t m = 1; m < length && k + m < text.size(); ++m) c = c << 6 | (static_cast<unsigned char>(text[k + m]) & 0x3f);
    columns += Wide(c) ? 2 : 1;
    k += length;
  }
  return columns;
}

std::string Wrapped(std::string_view head, std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t at = text.find_first_not_of(' '); at != std::string_view::npos;) {
    const size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(' ', end);
  }
  const std::string indent(DisplayColumns(head), ' ');
  std::string out(head);
  size_t used = DisplayColumns(head);
  bool line_empty = true;
  for (std::string_view word : words) {
    const size_t width = DisplayColumns(word);
    if (!line_empty && used + 1 + width > kLineColumns) {
      out += "\n" + indent;
      used = indent.size();
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++used;
    }
    out += word;
    used += width;
    line_empty = false;
  }
  return out + "\n";
}

}  // namespace tavro::pack
