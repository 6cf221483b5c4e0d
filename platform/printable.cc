/*
 * Copies a text unit by unit, writing backslash escapes for units that must not reach a terminal
 * as they are. The order of the tests matters: a whole surrogate pair is looked for before a
 * single surrogate, or both halves of a valid pair would be escaped.
 */
#include "platform/printable.h"

namespace tavro {

namespace {

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendEscape(std::u16string& out, char16_t prefix, char16_t value, int digits) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out += u'\\';
  out += prefix;
  // Highest digit first: 0x1B with two digits shifts by 4 and then by 0, giving "1b".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::u16string Printable(std::u16string_view text, bool keep_line_breaks) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsControl(c) && !(keep_line_breaks && (c == u'\n' || c == u'\r'))) {
      AppendEscape(out, u'x', c, 2);
    } else if (c >= 0xEF80 && c <= 0xEFFF) {
      AppendEscape(out, u'x', c & 0xFF, 2);
    } else if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      out += c;
      out += text[++i];
    } else if (IsHigh(c) || IsLow(c)) {
      AppendEscape(out, u'u', c, 4);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace tavro
