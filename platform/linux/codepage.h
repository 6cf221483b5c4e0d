// The one 8-bit code-page converter, over iconv: the Linux Env's system code
// page (the character set of the user's locale) and the packer's target code
// pages. A C or POSIX locale counts as UTF-8, so
// that a stub started without any locale still reads UTF-8 texts.
#ifndef TAVRO_PLATFORM_LINUX_CODEPAGE_H_
#define TAVRO_PLATFORM_LINUX_CODEPAGE_H_

#include <optional>
#include <string>

namespace tavro::linux_text {

// iconv name of the locale's character set; set up once per process.
const std::string& SystemCharset();

// 8-bit text in `charset` to UTF-16, up to the first NUL byte. A byte that
// does not decode becomes U+FFFD.
std::u16string DecodeCharset(const std::string& charset, const std::string& text);
// The whole of text (NUL bytes included) in `charset` to UTF-16; nothing
// when it holds a byte sequence `charset` does not define, or iconv has no such charset.
std::optional<std::u16string> DecodeCharsetExactly(const std::string& charset, const std::string& text);
// UTF-16 to 8-bit text in `charset`; a character it cannot hold becomes '?'.
std::string EncodeCharset(const std::string& charset, const std::u16string& text);
// As EncodeCharset, but nothing at all when a character has no exact place
// in `charset` (no substitution, no transliteration), or iconv has no such charset.
std::optional<std::string> EncodeCharsetExactly(const std::string& charset, const std::u16string& text);
// Whether iconv knows `charset`.
bool CharsetKnown(const std::string& charset);

}  // namespace tavro::linux_text

#endif  // TAVRO_PLATFORM_LINUX_CODEPAGE_H_
