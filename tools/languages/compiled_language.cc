/*
 * Writes a language's texts in their compiled form and reads them back. The form is a fixed first
 * line, key=value header lines, an empty line, then the strings, each ended by a NUL byte. The
 * strings carry no names, so their order alone tells them apart and must survive both ways. The
 * reader gives nothing and sets the error when the form is broken.
 */
#include <map>

#include "tools/languages/language_catalogue.h"
#include "tools/languages/language_texts.h"

namespace tavro::languages {
namespace {

constexpr std::string_view kFormatLine = "tavro-language 1\n";

}  // namespace

std::string CompileLanguage(const LanguageTexts& texts) {
  std::string out(kFormatLine);
  out += "language=" + texts.name + "\n";
  out += "index=" + std::to_string(texts.index) + "\n";
  out += "language-id=" + texts.language_id + "\n";
  out += "code-page=" + texts.code_page + "\n";
  out += "\n";
  for (const std::string& s : texts.strings) {
    out += s;
    out.push_back('\0');
  }
  return out;
}

std::optional<LanguageTexts> ReadCompiledLanguage(std::string_view bytes, std::string* error) {
  if (!bytes.starts_with(kFormatLine)) {
    *error = "not a compiled language file";
    return std::nullopt;
  }
  bytes.remove_prefix(kFormatLine.size());
  std::map<std::string, std::string> header;
  while (true) {
    size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      *error = "header not ended by an empty line";
      return std::nullopt;
    }
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (line.empty()) break;
    // Splits at the first '=', so a value may hold more of them; a repeated key keeps its last
    // value.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      *error = "header line without '='";
      return std::nullopt;
    }
    header[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
  }
  LanguageTexts texts;
  // A missing key reads as an empty string. Only the index is required: stoi throws on empty text,
  // which the catch turns into an error.
  texts.name = header["language"];
  texts.language_id = header["language-id"];
  texts.code_page = header["code-page"];
  try {
    texts.index = std::stoi(header["index"]);
  } catch (...) {
    *error = "index missing";
    return std::nullopt;
  }
  while (!bytes.empty()) {
    // An empty string is a lone NUL, so an "a" followed by two NULs yields "a" and "".
    size_t end = bytes.find('\0');
    if (end == std::string_view::npos) {
      *error = "last string not ended by a NUL byte";
      return std::nullopt;
    }
    texts.strings.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  if (texts.strings.size() != size_t(kStringCount)) {
    *error = std::to_string(texts.strings.size()) + " strings where " +
             std::to_string(kStringCount) + " belong";
    return std::nullopt;
  }
  return texts;
}

}  // namespace tavro::languages
