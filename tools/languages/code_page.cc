/*
 * Turns code-page names into numbers and back, and converts text between UTF-8 and a named code
 * page. Both conversions pass through UTF-16, the form the charset functions work with, and give
 * nothing when those functions do.
 */
#include "tools/languages/code_page.h"

#include <charconv>

#include "platform/linux/codepage.h"
#include "platform/utf.h"

namespace tavro::languages {

std::optional<unsigned> CodePageNumber(std::string_view name) {
  std::string_view digits;
  if (name.starts_with("WINDOWS-")) {
    digits = name.substr(8);
  } else if (name.starts_with("CP")) {
    digits = name.substr(2);
  } else {
    return std::nullopt;
  }
  unsigned number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole rest must be one number: from_chars stops at the first other character, so "CP932X"
  // fails on the end pointer, while "CP" or a number too large for unsigned sets the error.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    return std::nullopt;
  }
  return number;
}

std::string CodePageName(unsigned number) {
  // The language sources name the 125x pages WINDOWS-, the others CP.
  return (number >= 1250 && number <= 1258 ? "WINDOWS-" : "CP") + std::to_string(number);
}

bool CodePageKnown(const std::string& name) { return linux_text::CharsetKnown(name); }

std::optional<std::string> EncodeUtf8As(std::string_view utf8, const std::string& name) {
  if (!utf::IsValidUtf8(utf8)) return std::nullopt;
  return linux_text::EncodeCharsetExactly(name, utf::Utf8ToUtf16(utf8));
}

std::optional<std::string> DecodeAsUtf8(std::string_view text, const std::string& name) {
  const auto decoded = linux_text::DecodeCharsetExactly(name, std::string(text));
  if (!decoded) return std::nullopt;
  return utf::Utf16ToUtf8(*decoded);
}

}  // namespace tavro::languages
