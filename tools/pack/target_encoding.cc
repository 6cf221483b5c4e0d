#include "tools/pack/target_encoding.h"

#include "platform/utf.h"
#include "tools/languages/code_page.h"

namespace tavro::pack {

std::optional<TargetEncoding> TargetEncoding::ForTarget(std::string_view target) {
  if (target == "linux") return TargetEncoding();
  return std::nullopt;
}

// A Linux stub reads its texts in the locale's charset, UTF-8 on every
// system it supports, whatever the language.
std::optional<std::string> TargetEncoding::EncodeSettingsText(std::string_view utf8) const {
  if (!utf::IsValidUtf8(utf8)) return std::nullopt;
  return std::string(utf8);
}

std::optional<std::string> TargetEncoding::EncodeLanguageText(
    std::string_view utf8, const std::string& language_code_page) const {
  return EncodeSettingsText(utf8);
}

std::string TargetEncoding::CodePageName(const std::string& language_code_page) const {
  return "UTF-8";
}

}  // namespace tavro::pack
