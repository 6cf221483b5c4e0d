#include "tools/pack/target_encoding.h"

#include "platform/utf.h"
#include "tools/languages/code_page.h"

namespace tavro::pack {

std::optional<TargetEncoding> TargetEncoding::ForTarget(std::string_view target) {
  TargetEncoding encoding;
  if (target == "windows") {
    encoding.windows_ = true;
  } else if (target != "linux") {
    return std::nullopt;
  }
  return encoding;
}

std::string TargetEncoding::SettingsCodePage(const std::vector<std::string>& code_pages) {
  return code_pages.empty() ? "WINDOWS-1252" : code_pages.front();
}

void TargetEncoding::UseLanguageCodePages(const std::vector<std::string>& code_pages) {
  settings_code_page_ = SettingsCodePage(code_pages);
}

// A Linux stub reads its texts in the locale's charset, UTF-8 on every
// system it supports, whatever the language.
bool TargetEncoding::SettingsTextsInUtf8(const std::vector<std::string_view>& texts) const {
  if (!windows_) return true;
  for (std::string_view text : texts) {
    if (!languages::EncodeUtf8As(text, settings_code_page_)) return true;
  }
  return false;
}

std::optional<std::string> TargetEncoding::EncodeSettingsText(std::string_view utf8, bool in_utf8) const {
  if (!in_utf8) return languages::EncodeUtf8As(utf8, settings_code_page_);
  if (!utf::IsValidUtf8(utf8)) return std::nullopt;
  return std::string(utf8);
}

std::optional<std::string> TargetEncoding::EncodeLanguageText(
    std::string_view utf8, const std::string& language_code_page) const {
  if (windows_) return languages::EncodeUtf8As(utf8, language_code_page);
  return EncodeSettingsText(utf8, true);
}

std::string TargetEncoding::CodePageName(const std::string& language_code_page) const {
  if (!windows_) return "UTF-8";
  return language_code_page.empty() ? settings_code_page_ : language_code_page;
}

}  // namespace tavro::pack
