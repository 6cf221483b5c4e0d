// How texts are encoded for the system a package is made for. The stub
// hands its texts to the system as 8-bit text in the system code page, so
// the packer writes them in that code page; this is the one place that
// knows which code page a target uses.
#ifndef TAVRO_TOOLS_PACK_TARGET_ENCODING_H_
#define TAVRO_TOOLS_PACK_TARGET_ENCODING_H_

#include <optional>
#include <string>
#include <string_view>

namespace tavro::pack {

class TargetEncoding {
 public:
  // "linux": every text in UTF-8. Nothing for a target not supported.
  static std::optional<TargetEncoding> ForTarget(std::string_view target);

  // A settings text given in UTF-8 on the command line; nothing when the
  // target's code page cannot hold it.
  std::optional<std::string> EncodeSettingsText(std::string_view utf8) const;

  // A language text (UTF-8) of a language whose own Windows code page is
  // `language_code_page`; nothing when the target cannot hold it.
  std::optional<std::string> EncodeLanguageText(std::string_view utf8,
                                                const std::string& language_code_page) const;

  // Name of the code page the texts end up in, for messages.
  std::string CodePageName(const std::string& language_code_page) const;

 private:
  TargetEncoding() = default;
};

}  // namespace tavro::pack

#endif  // TAVRO_TOOLS_PACK_TARGET_ENCODING_H_
