#include "startup/text_services.h"

#include "platform/env.h"

namespace tavro {

std::u16string AnsiToUtf16(const std::string& text) {
  // Cut here as well, so every Env agrees on where the text ends.
  const std::string head = text.substr(0, text.find('\0'));
  if (head.empty()) return {};
  return Env::Default()->AnsiToUtf16(head);
}

std::string QueryLocaleInfo(uint32_t item) {
  if (item == kLocaleILanguage) return Env::Default()->UserLanguageId();
  return {};
}

}  // namespace tavro
