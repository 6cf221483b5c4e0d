/*
 * Checks the folder macros in a destination and lists them for help texts, both from the table
 * kFolderMacros. The check goes from one "%" to the next: a macro that matches is stepped over
 * whole, so that its closing "%" is not taken for the start of another, and a "%" that matches
 * none goes to StrayPercent, which only words the reason. The first problem found ends the check.
 */
#include "tools/pack/destination_macros.h"

#include <algorithm>
#include <cctype>

#include "tools/pack/text_wrap.h"

namespace tavro::pack {
namespace {

constexpr std::string_view kDelimiters = "/\\";

// The macro that begins `text` at `at`, spelled exactly. None begins
// another, so the first match is the only one.
const FolderMacro* MacroAt(std::string_view text, size_t at) {
  for (const FolderMacro& macro : kFolderMacros) {
    if (text.substr(at, macro.name.size()) == macro.name) return &macro;
  }
  return nullptr;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The problem with the "%" at `at`, which begins no macro.
std::string StrayPercent(std::string_view text, size_t at) {
  const size_t close = text.find('%', at + 1);
  const size_t delimiter = text.find_first_of(kDelimiters, at + 1);
  // A macro cannot span a folder delimiter: in "%PROG/App%" the slash comes before the closing
  // "%", so "%PROG" is reported as unfinished. With no delimiter left, the rest of the text is
  // quoted.
  if (close == std::string_view::npos || (delimiter != std::string_view::npos && delimiter < close)) {
    const std::string_view rest = text.substr(at, delimiter == std::string_view::npos ? delimiter : delimiter - at);
    return "\"" + std::string(rest) + "\" is an unfinished folder macro (no closing %)";
  }
  const std::string_view name = text.substr(at, close + 1 - at);
  // The first entry that matches is suggested, so "%Prog%" is answered with "%PROG%" although
  // "%prog%" would fit as well.
  for (const FolderMacro& macro : kFolderMacros) {
    if (SameLetters(name, macro.name)) {
      return std::string(name) + " is not a folder macro: macros match case and all (" +
             std::string(macro.name) + ")";
    }
  }
  return std::string(name) + " is not a folder macro";
}

}  // namespace

std::string DestinationProblem(const std::string& destination, char delimiter) {
  const std::string_view text = destination;
  for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
    const FolderMacro* macro = MacroAt(text, at);
    if (macro == nullptr) return "--destination: " + StrayPercent(text, at);
    const size_t after = at + macro->name.size();
    // In "%PROG%App" the macro ends at 6, where "A" is no delimiter, so with "/" the suggestion is
    // "%PROG%/App". A macro that ends the text passes.
    if (!macro->ends_with_delimiter && after < text.size() &&
        kDelimiters.find(text[after]) == std::string_view::npos) {
      std::string suggestion = destination;
      suggestion.insert(after, 1, delimiter);
      return "--destination: " + std::string(macro->name) +
             " expands to a folder name without a trailing delimiter, so \"" + destination + "\" joins " +
             std::string(text.substr(after, text.find_first_of(kDelimiters, after) - after)) +
             " to that name; write \"" + suggestion + "\"";
    }
    at = after;
  }
  return {};
}

std::string FolderMacroList(int indent) {
  size_t width = 0;
  for (const FolderMacro& macro : kFolderMacros) width = std::max(width, macro.name.size());
  std::string list;
  for (const FolderMacro& macro : kFolderMacros) {
    // Pads to two columns past the longest name: "%temp-unique%" has 13 characters, so "%win%" is
    // followed by 10 spaces. `indent` must not be negative, as the cast would make it huge.
    const std::string head = std::string(size_t(indent), ' ') + std::string(macro.name) +
                             std::string(width + 2 - macro.name.size(), ' ');
    list += Wrapped(head, "Linux: " + std::string(macro.on_linux) + "; Windows: " + std::string(macro.on_windows));
  }
  return list;
}

}  // namespace tavro::pack
