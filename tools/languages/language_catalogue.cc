#include "tools/languages/language_catalogue.h"

#include <array>

namespace tavro::languages {
namespace {

constexpr std::array<CatalogueLanguage, kLanguageCount> kLanguages = {{
    {"English", 0x09, 1252},
    {"Danish", 0x06, 1252},
    {"German", 0x07, 1252},
    {"French", 0x0c, 1252},
    {"Italian", 0x10, 1252},
    {"Japanese", 0x11, 932},
    {"Korean", 0x12, 949},
    {"Dutch", 0x13, 1252},
    {"Portuguese", 0x16, 1252},
    {"Swedish", 0x1d, 1252},
    {"Chinese, simplified", 0x04, 936},
    {"Chinese, traditional", 0x04, 950},
    {"Spanish", 0x0a, 1252},
    {"Norwegian", 0x14, 1252},
    {"Finnish", 0x0b, 1252},
    {"Arabic", 0x01, 1256},
    {"Bulgarian", 0x02, 1251},
    {"Czech", 0x05, 1250},
    {"Estonian", 0x25, 1257},
    {"Greek", 0x08, 1253},
    {"Hebrew", 0x0d, 1255},
    {"Croatian", 0x1a, 1250},
    {"Hungarian", 0x0e, 1250},
    {"Lithuanian", 0x27, 1257},
    {"Latvian", 0x26, 1257},
    {"Polish", 0x15, 1250},
    {"Romanian", 0x18, 1250},
    {"Russian", 0x19, 1251},
    {"Slovak", 0x1b, 1250},
    {"Slovenian", 0x24, 1250},
    {"Turkish", 0x1f, 1254},
    {"Ukrainian", 0x22, 1251},
}};

constexpr int kJapanese = 6;
constexpr int kMissingArchiveMessage = 38;

}  // namespace

const CatalogueLanguage& LanguageAt(int index) { return kLanguages.at(size_t(index - 1)); }

bool PlaceholderExpected(int index, int id, bool english_has_it) {
  if (index == kJapanese) return id == kMissingArchiveMessage;
  return english_has_it;
}

}  // namespace tavro::languages
