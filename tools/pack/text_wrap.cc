#include "tools/pack/text_wrap.h"

#include <vector>

#include "platform/utf.h"

namespace tavro::pack {

size_t DisplayColumns(std::string_view text) {
  const std::u16string wide = utf::Utf8ToUtf16(text);
  size_t columns = 0;
  for (size_t i = 0; i < wide.size();) columns += utf::IsEastAsianWide(utf::NextCodePoint(wide, &i)) ? 2 : 1;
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
