// How texts are encoded for the system a package is made for. The stub
// hands its texts to the system as 8-bit text in the system code page, so
// the packer writes them in that code page; this is the one place that
// knows which code page a target uses.
#ifndef TAVRO_TOOLS_PACK_TARGET_ENCODING_H_
#define TAVRO_TOOLS_PACK_TARGET_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::pack {

class TargetEncoding {
 public:
  // "linux": every text in UTF-8. "windows": each language's texts in that
  // language's own code page, which is the system code page of a Windows
  // that picks the language; the settings texts in SettingsCodePage's
  // choice. Nothing for a target not supported.
  static std::optional<TargetEncoding> ForTarget(std::string_view target);

  bool ForWindows() const { return windows_; }

  // The settings texts of a Windows package are read in whatever code page
  // the machine has, and one package has one record for every language: they
  // go in the code page of the first language, English, which every package
  // has and whose page most languages share (and so every other language's
  // page, when all share one). `code_pages`: of the package's languages, in
  // block order.
  static std::string SettingsCodePage(const std::vector<std::string>& code_pages);
  void UseLanguageCodePages(const std::vector<std::string>& code_pages);

  // Whether the record's settings texts go in UTF-8, flagged so in its
  // extension block: always for Linux, whose stub reads UTF-8 in any case;
  // for Windows only when one of `texts` does not fit the settings code
  // page, so that a package of plain texts keeps its bytes. The texts share
  // one flag, so one that does not fit takes them all to UTF-8.
  bool SettingsTextsInUtf8(const std::vector<std::string_view>& texts) const;

  // A settings text given in UTF-8 on the command line, in UTF-8 or in the
  // settings code page; nothing when that cannot hold it.
  std::optional<std::string> EncodeSettingsText(std::string_view utf8, bool in_utf8) const;

  // A language text (UTF-8) of a language whose own Windows code page is
  // `language_code_page`; nothing when the target cannot hold it.
  std::optional<std::string> EncodeLanguageText(std::string_view utf8,
                                                const std::string& language_code_page) const;

  // Name of the code page the texts end up in, for messages; the settings
  // texts' (not in UTF-8) for an empty `language_code_page`.
  std::string CodePageName(const std::string& language_code_page) const;

 private:
  TargetEncoding() = default;

  bool windows_ = false;
  std::string settings_code_page_ = "WINDOWS-1252";
};

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_TARGET_ENCODING_H_
