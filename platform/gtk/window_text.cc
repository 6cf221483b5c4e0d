#include "platform/gtk/window_text.h"

#include "platform/utf.h"

namespace tavro::window::internal {

std::string ToUtf8(const std::u16string& text) { return utf::Utf16ToUtf8(text); }

std::u16string FromUtf8(const char* text) { return text ? utf::Utf8ToUtf16(text) : std::u16string(); }

std::string ToMnemonicUtf8(const std::u16string& text) {
  std::u16string marked;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') marked += u'_';
      marked += text[i];
    } else if (c == u'_') {
      marked += u"__";
    } else {
      marked += c;
    }
  }
  return ToUtf8(marked);
}

}  // namespace tavro::window::internal
