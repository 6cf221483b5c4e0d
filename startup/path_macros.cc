#include "startup/path_macros.h"

#include <string_view>

#include "platform/env.h"
#include "platform/path.h"
#include "startup/random.h"
#include "startup/sfx_globals.h"

namespace tavro {
namespace {

constexpr int kMaxPasses = 1000;
constexpr size_t kMaxTextLength = 1 << 20;

constexpr std::string_view kMacros[] = {
    "%temp%", "%temp-unique%", "%win%",  "%winsys%", "%PROG%",
    "%prog%", "%DOCS%",        "%DESKTOP%", "%FONTS%",
};

std::string TempUnique() {
  // The number first, then the character: 97 plus 0..27 runs past "z" to
  // "{" and "|".
  const uint32_t number = RandomBelow(1000);
  const char letter = char(97 + RandomBelow(28));
  std::u16string name = TempPath + path::kDelimiter + u"~SFX";
  for (char c : std::to_string(number)) name += char16_t(c);
  name += char16_t(letter);
  return Env::Default()->Utf16ToAnsi(name);
}

std::string MacroValue(std::string_view macro) {
  if (macro == "%temp%") return Env::Default()->Utf16ToAnsi(TempPath);
  if (macro == "%temp-unique%") return TempUnique();
  return Env::Default()->KnownFolder(std::string(macro));
}

}  // namespace

std::string ExpandPathMacros(const std::string& text) {
  std::string result = text;
  bool replaced = true;
  for (int pass = 0; replaced && pass < kMaxPasses; ++pass) {
    replaced = false;
    for (std::string_view macro : kMacros) {
      size_t at = result.find(macro);
      if (at == std::string::npos) continue;
      const std::string value = MacroValue(macro);
      if (result.size() - macro.size() + value.size() > kMaxTextLength) return result;
      result.replace(at, macro.size(), value);
      replaced = true;
    }
  }
  return result;
}

}  // namespace tavro
