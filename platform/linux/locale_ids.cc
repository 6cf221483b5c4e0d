/*
 * Maps a POSIX locale name to a four-digit hexadecimal language id through a fixed table. One
 * function takes the name from the environment, the other cuts it into language and territory,
 * brings both to the table's letter case and searches from top to bottom. The two share no state,
 * and the environment is read afresh on each call.
 */
#include "platform/linux/locale_ids.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace tavro {
namespace {

// Both views point at string literals, so they stay valid for the whole run.
struct LocaleId {
  std::string_view locale;  // "ll_TT"
  std::string_view id;
};

// The first entry of each language is also its id for a territory not listed.
constexpr LocaleId kLocaleIds[] = {
    {"en_US", "0409"}, {"en_GB", "0809"}, {"en_AU", "0c09"}, {"en_CA", "1009"},
    {"en_NZ", "1409"}, {"en_IE", "1809"}, {"en_ZA", "1c09"}, {"en_IN", "4009"},
    {"da_DK", "0406"},
    {"de_DE", "0407"}, {"de_CH", "0807"}, {"de_AT", "0c07"}, {"de_LU", "1007"},
    {"de_LI", "1407"},
    {"fr_FR", "040c"}, {"fr_BE", "080c"}, {"fr_CA", "0c0c"}, {"fr_CH", "100c"},
    {"fr_LU", "140c"}, {"fr_MC", "180c"},
    {"it_IT", "0410"}, {"it_CH", "0810"},
    {"ja_JP", "0411"},
    {"ko_KR", "0412"}, {"ko_KP", "0812"},
    {"nl_NL", "0413"}, {"nl_BE", "0813"},
    {"pt_PT", "0816"}, {"pt_BR", "0416"},
    {"sv_SE", "041d"}, {"sv_FI", "081d"},
    {"zh_CN", "0804"}, {"zh_SG", "1004"}, {"zh_TW", "0404"}, {"zh_HK", "0c04"},
    {"zh_MO", "1404"},
    {"es_ES", "0c0a"}, {"es_MX", "080a"}, {"es_GT", "100a"}, {"es_CR", "140a"},
    {"es_PA", "180a"}, {"es_DO", "1c0a"}, {"es_VE", "200a"}, {"es_CO", "240a"},
    {"es_PE", "280a"}, {"es_AR", "2c0a"}, {"es_EC", "300a"}, {"es_CL", "340a"},
    {"es_UY", "380a"}, {"es_PY", "3c0a"}, {"es_BO", "400a"}, {"es_SV", "440a"},
    {"es_HN", "480a"}, {"es_NI", "4c0a"}, {"es_PR", "500a"}, {"es_US", "540a"},
    {"nb_NO", "0414"}, {"no_NO", "0414"}, {"nn_NO", "0814"},
    {"fi_FI", "040b"},
    {"ar_SA", "0401"}, {"ar_IQ", "0801"}, {"ar_EG", "0c01"}, {"ar_LY", "1001"},
    {"ar_DZ", "1401"}, {"ar_MA", "1801"}, {"ar_TN", "1c01"}, {"ar_OM", "2001"},
    {"ar_YE", "2401"}, {"ar_SY", "2801"}, {"ar_JO", "2c01"}, {"ar_LB", "3001"},
    {"ar_KW", "3401"}, {"ar_AE", "3801"}, {"ar_BH", "3c01"}, {"ar_QA", "4001"},
    {"bg_BG", "0402"},
    {"cs_CZ", "0405"},
    {"et_EE", "0425"},
    {"el_GR", "0408"},
    {"he_IL", "040d"}, {"iw_IL", "040d"},
    {"hr_HR", "041a"},
    {"hu_HU", "040e"},
    {"lt_LT", "0427"},
    {"lv_LV", "0426"},
    {"pl_PL", "0415"},
    {"ro_RO", "0418"},
    {"ru_RU", "0419"},
    {"sk_SK", "041b"},
    {"sl_SI", "0424"},
    {"tr_TR", "041f"},
    {"uk_UA", "0422"},
};

constexpr std::string_view kDefaultId = "0409";

}  // namespace

// The value comes back as it was set, charset and modifier included; LanguageIdForLocale cuts
// those off.
std::string MessagesLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// "pt_AO.UTF-8" becomes the key "pt_AO", which is not listed, so the first Portuguese entry,
// pt_PT, gives "0816". "C" becomes the key "c_", matches no language and gives "0409".
std::string LanguageIdForLocale(const std::string& locale_name) {
  // ll[_TT][.charset][@modifier]
  size_t end = locale_name.find_first_of(".@");
  std::string_view base = std::string_view(locale_name).substr(0, end);
  size_t underscore = base.find('_');
  std::string language(base.substr(0, underscore));
  // Without an underscore, npos + 1 would wrap to 0 and make the whole name its own territory,
  // hence the separate case.
  std::string territory(underscore == std::string_view::npos ? std::string_view()
                                                               : base.substr(underscore + 1));
  // The cast matters because tolower and toupper are undefined for negative char values other than
  // EOF.
  for (char& c : language) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : territory) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (language.empty()) return std::string(kDefaultId);

  const std::string key = language + "_" + territory;
  const LocaleId* first_of_language = nullptr;
  // An exact match wins wherever it stands, so the search goes on after the language is first met.
  // Keep each language's main entry ahead of its others: moving de_CH above de_DE would turn a
  // plain "de" from "0407" into "0807".
  for (const LocaleId& entry : kLocaleIds) {
    if (entry.locale == key) return std::string(entry.id);
    if (first_of_language == nullptr && entry.locale.substr(0, entry.locale.find('_')) == language)
      first_of_language = &entry;
  }
  return std::string(first_of_language ? first_of_language->id : kDefaultId);
}

}  // namespace tavro
