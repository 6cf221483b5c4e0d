#include "startup/language_table.h"

#include "startup/text_services.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "package/package_layout.h"
#include "startup/sfx_run.h"

namespace tavro {
namespace {

// Far beyond what any real row needs: a 76,799-byte body holds at most
// 5,120 placeholders, and a product name is at most 100 bytes.
constexpr size_t kMaxReplacements = 20000;
constexpr size_t kMaxTextLength = 1 << 20;

struct LanguageRule {
  uint8_t index;
  std::string_view ids;  // four-digit ids, blank-separated
};

constexpr LanguageRule kLanguageRules[] = {
    {2, "0406"},
    {3, "0407 0807 0c07 1007 1407"},
    {4, "040c 080c 0c0c 100c 140c"},
    {5, "0410 0810"},
    {6, "0411"},
    {7, "0412 0812"},
    {8, "0413 0813"},
    {9, "0416 0816"},
    {10, "041d 081d"},
    {11, "0804 1004"},
    {12, "0404 0c04"},
    {13, "0c0a 040a 080a 100a 140a 180a 1c0a 200a 240a 280a 2c0a 300a 340a 380a 3c0a 400a "
         "440a 480a 4c0a 500a"},
    {14, "0414 0814"},
    {15, "040b"},
    {16, "0401 0801 0c01 1001 1401 1801 1c01 2001 2401 2801 2c01 3001 3401 3801 3c01 4001"},
    {17, "0402"},
    {18, "0405"},
    {19, "0425"},
    {20, "0408"},
    {21, "040d"},
    {22, "041a"},
    {23, "040e"},
    {24, "0427"},
    {25, "0426"},
    {26, "0415"},
    {27, "0418"},
    {28, "0419"},
    {29, "041b"},
    {30, "0424"},
    {31, "041f"},
    {32, "0422"},
};

constexpr uint8_t kArabic = 16, kHebrew = 21, kJapanese = 6;

// By index, from 1: the languages' primary locales (0416 is Brazil's
// Portuguese, 0414 Norway's Bokmål).
constexpr const char* kLocaleNames[] = {
    "en", "da", "de", "fr", "it", "ja", "ko", "nl", "pt_BR", "sv", "zh_CN", "zh_TW", "es", "nb", "fi", "ar",
    "bg", "cs", "et", "el", "he", "hr", "hu", "lt", "lv", "pl", "ro", "ru", "sk", "sl", "tr", "uk",
};
static_assert(std::size(kLocaleNames) == layout::kMaxLanguages);

bool ListsId(std::string_view ids, std::string_view id) {
  if (id.size() != 4) return false;
  for (size_t at = 0; at + 4 <= ids.size(); at += 5)
    if (ids.substr(at, 4) == id) return true;
  return false;
}

void ReplaceAll(std::string& text, std::string_view year) {
  // "2010" holds none of the years and cannot join its neighbours into one,
  // so going on after each replacement finds what a fresh search would.
  for (size_t at = text.find(year); at != std::string::npos; at = text.find(year, at + 4))
    text.replace(at, year.size(), "2010");
}

}  // namespace

std::string ApplyYearRule(std::string text) {
  ReplaceAll(text, "2009");
  ReplaceAll(text, "2007");
  ReplaceAll(text, "2008");
  return text;
}

uint32_t CountBodyStrings(const uint8_t* body, uint32_t length) {
  return uint32_t(std::count(body, body + length, uint8_t(0))) + 1;
}

void ParseLanguageBlock(TLangTable& table, const uint8_t* buffer, uint32_t length, int language) {
  if (language < 1 || language > layout::kMaxLanguages) return;
  TLangRow& row = table[language - 1];
  int id = 0;
  size_t start = 0;
  // Position `length` is the zero byte after the body: it ends the last string.
  for (size_t q = 0; q <= length; ++q) {
    if (buffer[q] != 0) continue;
    if (++id > layout::kMaxStringIds) return;
    row[id - 1] = ApplyYearRule(std::string(reinterpret_cast<const char*>(buffer + start), q - start));
    start = q + 1;
  }
}

void ChooseLanguage(SfxRun& run, const std::string& language_id) {
  for (const LanguageRule& rule : kLanguageRules) {
    if (!ListsId(rule.ids, language_id)) continue;
    run.LangIndex = rule.index;
    run.RightToLeft = rule.index == kArabic || rule.index == kHebrew;
    run.JapaneseWordOrder = rule.index == kJapanese;
  }
}

const char* LocaleNameOf(int index) {
  return index >= 1 && index <= int(std::size(kLocaleNames)) ? kLocaleNames[index - 1] : "en";
}

std::string ReplaceProductPlaceholder(std::string text, const std::string& product_name,
                                      size_t* budget) {
  constexpr std::string_view placeholder = kProductPlaceholder;
  size_t at = text.find(placeholder);
  while (at != std::string::npos && *budget > 0) {
    if (text.size() - placeholder.size() + product_name.size() > kMaxTextLength) break;
    text.replace(at, placeholder.size(), product_name);
    --*budget;
    // Text in front of a replacement can join with the product name into a
    // new placeholder, so the next one may start up to 14 bytes before this
    // one; nothing further in front can have changed.
    at = text.find(placeholder, at >= placeholder.size() - 1 ? at - (placeholder.size() - 1) : 0);
  }
  return text;
}

void SubstituteProductName(SfxRun& run, const std::string& product_name) {
  if (run.LangIndex < 1 || run.LangIndex > layout::kMaxLanguages) return;
  size_t budget = kMaxReplacements;
  for (std::string& text : run.LangStrings[run.LangIndex - 1]) {
    if (text.empty()) continue;
    // A UTF-8 name spliced into a code page's bytes would read as neither:
    // the text comes to UTF-8 first.
    if (run.Utf8Texts) text = AnsiToRunText(run, text);
    text = ReplaceProductPlaceholder(std::move(text), product_name, &budget);
  }
}

}  // namespace tavro
