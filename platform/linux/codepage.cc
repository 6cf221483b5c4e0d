#include "platform/linux/codepage.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <mutex>

#include "platform/utf.h"

namespace tavro::linux_text {
namespace {

constexpr const char* kUtf16 = "UTF-16LE";  // char16_t as x86 and ARM Linux keep it

bool IsUtf8(const std::string& charset) {
  return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" || charset == "utf8";
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

const std::string& SystemCharset() {
  static const std::string charset = [] {
    std::setlocale(LC_ALL, "");
    std::string name = nl_langinfo(CODESET);
    // The C locale's charset: plain ASCII is a subset of UTF-8 anyway.
    if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII")
      name = "UTF-8";
    return name;
  }();
  return charset;
}

namespace {

// charset to UTF-16. Loose: a byte that does not decode becomes U+FFFD.
// Strict: such a byte, or a sequence iconv only approximates, fails the text.
bool Decode(const std::string& charset, const std::string& input, bool strict, std::u16string* result) {
  std::u16string& out = *result;
  out.clear();
  if (input.empty()) return true;
  if (IsUtf8(charset)) {
    if (strict && !utf::IsValidUtf8(input)) return false;
    out = utf::Utf8ToUtf16(input);
    return true;
  }
  Iconv cd(kUtf16, charset.c_str());
  if (!cd.ok()) {
    if (strict) return false;
    out = utf::Utf8ToUtf16(input);
    return true;
  }
  char* in = const_cast<char*>(input.data());
  size_t in_left = input.size();
  char16_t buffer[256];
  while (in_left > 0) {
    char* to = reinterpret_cast<char*>(buffer);
    size_t to_left = sizeof(buffer);
    size_t r = iconv(cd.get(), &in, &in_left, &to, &to_left);
    out.append(buffer, (sizeof(buffer) - to_left) / sizeof(char16_t));
    if (strict && r != size_t(-1) && r != 0) return false;
    if (r == size_t(-1)) {
      if (errno == E2BIG) continue;
      if (strict) return false;
      // EILSEQ or EINVAL (cut short): one byte that does not decode. What
      // the converter holds back comes before it.
      to = reinterpret_cast<char*>(buffer);
      to_left = sizeof(buffer);
      iconv(cd.get(), nullptr, nullptr, &to, &to_left);
      out.append(buffer, (sizeof(buffer) - to_left) / sizeof(char16_t));
      out += char16_t(0xFFFD);
      ++in;
      --in_left;
    }
  }
  // Some charsets hold the last character back until they know that no
  // combining mark follows it.
  char* to = reinterpret_cast<char*>(buffer);
  size_t to_left = sizeof(buffer);
  const size_t r = iconv(cd.get(), nullptr, nullptr, &to, &to_left);
  out.append(buffer, (sizeof(buffer) - to_left) / sizeof(char16_t));
  return !strict || r != size_t(-1);
}

}  // namespace

std::u16string DecodeCharset(const std::string& charset, const std::string& text) {
  std::u16string out;
  Decode(charset, text.substr(0, text.find('\0')), false, &out);
  return out;
}

std::optional<std::u16string> DecodeCharsetExactly(const std::string& charset, const std::string& text) {
  std::u16string out;
  if (!Decode(charset, text, true, &out)) return std::nullopt;
  return out;
}

namespace {

// UTF-16 to charset. Loose: a character it cannot hold becomes '?'. Strict:
// such a character, or one iconv only approximates, fails the whole text.
bool Encode(const std::string& charset, const std::u16string& text, bool strict, std::string* result) {
  std::string& out = *result;
  out.clear();
  if (text.empty()) return true;
  if (IsUtf8(charset)) {
    out = utf::Utf16ToUtf8(text);
    return !strict || utf::Utf8ToUtf16(out) == text;
  }
  Iconv cd(charset.c_str(), kUtf16);
  if (!cd.ok()) {
    if (strict) return false;
    out = utf::Utf16ToUtf8(text);
    return true;
  }
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  size_t in_left = text.size() * sizeof(char16_t);
  char buffer[512];
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof(buffer);
    size_t r = iconv(cd.get(), &in, &in_left, &to, &to_left);
    out.append(buffer, sizeof(buffer) - to_left);
    if (strict && r != size_t(-1) && r != 0) return false;
    if (r == size_t(-1)) {
      if (errno == E2BIG) continue;
      if (strict) return false;
      // A character the charset cannot hold, or a lone surrogate: skip one
      // UTF-16 unit (both of a valid pair) and stand a '?' in its place.
      size_t skip = sizeof(char16_t);
      char16_t unit;
      std::memcpy(&unit, in, sizeof(unit));
      if (unit >= 0xD800 && unit <= 0xDBFF && in_left >= 2 * sizeof(char16_t)) {
        char16_t next;
        std::memcpy(&next, in + sizeof(char16_t), sizeof(next));
        if (next >= 0xDC00 && next <= 0xDFFF) skip *= 2;
      }
      if (skip > in_left) skip = in_left;
      to = buffer;
      to_left = sizeof(buffer);
      iconv(cd.get(), nullptr, nullptr, &to, &to_left);
      out.append(buffer, sizeof(buffer) - to_left);
      out += '?';
      in += skip;
      in_left -= skip;
    }
  }
  // A stateful charset returns to its initial shift state at the end.
  char* to = buffer;
  size_t to_left = sizeof(buffer);
  const size_t r = iconv(cd.get(), nullptr, nullptr, &to, &to_left);
  out.append(buffer, sizeof(buffer) - to_left);
  return !strict || r != size_t(-1);
}

}  // namespace

std::string EncodeCharset(const std::string& charset, const std::u16string& text) {
  std::string out;
  Encode(charset, text, false, &out);
  return out;
}

std::optional<std::string> EncodeCharsetExactly(const std::string& charset, const std::u16string& text) {
  std::string out;
  if (!Encode(charset, text, true, &out)) return std::nullopt;
  return out;
}

bool CharsetKnown(const std::string& charset) { return IsUtf8(charset) || Iconv(charset.c_str(), kUtf16).ok(); }

}  // namespace tavro::linux_text
