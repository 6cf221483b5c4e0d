#include "tools/languages/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace tavro::languages {
namespace {

// Owns an iconv descriptor for one conversion.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra;
    uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = code << 6 | (d & 0x3F);
    }
    static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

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
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    return std::nullopt;
  }
  return number;
}

std::string CodePageName(unsigned number) {
  // The language sources name the 125x pages WINDOWS-, the others CP.
  return (number >= 1250 && number <= 1258 ? "WINDOWS-" : "CP") + std::to_string(number);
}

bool CodePageKnown(const std::string& name) { return Converter(name, "UTF-8").ok(); }

namespace {

// The whole of `text` from code page `from` to `to`; nothing when a byte or
// character has no place in the other (no substitution).
std::optional<std::string> Convert(std::string_view text, const std::string& to, const std::string& from) {
  Converter converter(to, from);
  if (!converter.ok()) return std::nullopt;
  std::string input(text);
  std::vector<char> output(input.size() * 4 + 16);
  char* in = input.data();
  size_t in_left = input.size();
  char* out = output.data();
  size_t out_left = output.size();
  // Any conversion iconv calls irreversible is a character the code page
  // lacks, just as a failure is.
  if (iconv(converter.get(), &in, &in_left, &out, &out_left) != 0 || in_left != 0) {
    return std::nullopt;
  }
  if (iconv(converter.get(), nullptr, nullptr, &out, &out_left) == size_t(-1)) return std::nullopt;
  return std::string(output.data(), output.size() - out_left);
}

}  // namespace

std::optional<std::string> EncodeUtf8As(std::string_view utf8, const std::string& name) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  return Convert(utf8, name, "UTF-8");
}

std::optional<std::string> DecodeAsUtf8(std::string_view text, const std::string& name) {
  return Convert(text, "UTF-8", name);
}

}  // namespace tavro::languages
