#include "startup/text_services.h"

#include "platform/env.h"
#include "platform/utf.h"

namespace tavro {

std::u16string AnsiToUtf16(const std::string& text) {
  // Cut here as well, so every Env agrees on where the text ends.
  const std::string head = text.substr(0, text.find('\0'));
  if (head.empty()) return {};
  return Env::Default()->AnsiToUtf16(head);
}

std::u16string RunTextToUtf16(const SfxRun& run, const std::string& text) {
  if (!run.Utf8Texts) return AnsiToUtf16(text);
  return utf::Utf8ToUtf16(std::string_view(text).substr(0, text.find('\0')));
}

std::string Utf16ToRunText(const SfxRun& run, const std::u16string& text) {
  return run.Utf8Texts ? utf::Utf16ToUtf8(text) : Env::Default()->Utf16ToAnsi(text);
}

std::string AnsiToRunText(const SfxRun& run, const std::string& text) {
  return run.Utf8Texts ? utf::Utf16ToUtf8(AnsiToUtf16(text)) : text;
}

std::string QueryLocaleInfo(uint32_t item) {
  if (item == kLocaleILanguage) return Env::Default()->UserLanguageId();
  return {};
}

}  // namespace tavro
