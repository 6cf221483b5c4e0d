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

}  // namespace tavro::utf

#endif  // TAVRO_PLATFORM_UTF_H_
