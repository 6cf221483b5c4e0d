#include "platform/utf.h"

#include <cstdint>

namespace tavro::utf {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || IsSurrogate(c)) c = kReplacement;
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

char32_t NextCodePoint(std::u16string_view text, size_t* i) {
  char32_t c = text[(*i)++];
  if (c >= 0xD800 && c <= 0xDBFF && *i < text.size() && text[*i] >= 0xDC00 && text[*i] <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (text[(*i)++] - 0xDC00);
  return IsSurrogate(c) ? kReplacement : c;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // Names and texts are mostly ASCII: that run goes without the decoding.
  size_t i = 0;
  while (i < text.size() && text[i] < 0x80) ++i;
  out.assign(text.begin(), text.begin() + i);
  while (i < text.size()) AppendUtf8(out, NextCodePoint(text, &i));
  return out;
}

std::u32string Utf16ToUtf32(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out += NextCodePoint(text, &i);
  return out;
}

std::u16string Utf32ToUtf16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf16(out, c);
  return out;
}

namespace {

// The code point that starts at p[*i] (moving *i past it); U+FFFD for a
// broken sequence, which skips its lead byte and the continuation bytes seen.
char32_t NextFromUtf8(const uint8_t* p, size_t n, size_t* i, bool* broken = nullptr) {
  const uint8_t b = p[*i];
  int extra = 0;
  char32_t c = 0, min = 0;
  if (b < 0x80) {
    ++*i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07, min = 0x10000;
  } else {
    ++*i;
    if (broken != nullptr) *broken = true;
    return kReplacement;
  }
  size_t k = 1;
  for (; k <= size_t(extra); ++k) {
    if (*i + k >= n || (p[*i + k] & 0xC0) != 0x80) break;
    c = (c << 6) | (p[*i + k] & 0x3F);
  }
  const bool bad = k <= size_t(extra) || c < min || c > 0x10FFFF || IsSurrogate(c);
  if (bad && broken != nullptr) *broken = true;
  *i += k;
  return bad ? kReplacement : c;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size() && p[i] < 0x80) ++i;
  out.assign(p, p + i);
  while (i < text.size()) AppendUtf16(out, NextFromUtf8(p, text.size(), &i));
  return out;
}

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  bool broken = false;
  for (size_t i = 0; i < text.size() && !broken;) NextFromUtf8(p, text.size(), &i, &broken);
  return !broken;
}

}  // namespace tavro::utf
