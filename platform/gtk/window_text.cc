#include "platform/gtk/window_text.h"

#include <glib.h>

namespace tavro::window::internal {

std::string ToUtf8(const std::u16string& text) {
  glong written = 0;
  gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), glong(text.size()),
                                nullptr, &written, nullptr);
  if (!utf8) {
    // An unpaired surrogate: show what can be shown rather than nothing.
    std::u16string cleaned;
    for (char16_t c : text) cleaned += (c >= 0xD800 && c <= 0xDFFF) ? u'?' : c;
    utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(cleaned.data()), glong(cleaned.size()),
                           nullptr, &written, nullptr);
    if (!utf8) return {};
  }
  std::string result(utf8, size_t(written));
  g_free(utf8);
  return result;
}

std::u16string FromUtf8(const char* text) {
  if (!text) return {};
  glong written = 0;
  gunichar2* utf16 = g_utf8_to_utf16(text, -1, nullptr, &written, nullptr);
  if (!utf16) return {};
  std::u16string result(reinterpret_cast<const char16_t*>(utf16), size_t(written));
  g_free(utf16);
  return result;
}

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
