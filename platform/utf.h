// UTF-8, UTF-16 and UTF-32, converted with one rule for bad input: a broken
// UTF-8 sequence, a lone surrogate or a value beyond U+10FFFF becomes U+FFFD.
// File names on Linux, GTK's texts, the terminal and the plug-in's strings
// all go through here, so a damaged name reads the same everywhere.
#ifndef TAVRO_PLATFORM_UTF_H_
#define TAVRO_PLATFORM_UTF_H_

#include <string>
#include <string_view>

namespace tavro::utf {

inline constexpr char32_t kReplacement = 0xFFFD;

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::u32string Utf16ToUtf32(std::u16string_view text);
std::u16string Utf32ToUtf16(std::u32string_view text);
// True when text holds nothing that the conversions would replace.
bool IsValidUtf8(std::string_view text);

// The code point that starts at text[*i] (moving *i past it), U+FFFD for a
// lone surrogate.
char32_t NextCodePoint(std::u16string_view text, size_t* i);

// True for an East Asian wide character, which a terminal draws in two
// cells: Hangul Jamo, CJK with its punctuation and Kana, Hangul syllables,
// CJK compatibility, full-width forms and the supplementary ideographs.
inline bool IsEastAsianWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace tavro::utf

#endif  // TAVRO_PLATFORM_UTF_H_
