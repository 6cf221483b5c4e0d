// One language's interface texts: the source files in tools/languages and
// the compiled form the build leaves for the packer.
#ifndef TAVRO_TOOLS_LANGUAGES_LANGUAGE_TEXTS_H_
#define TAVRO_TOOLS_LANGUAGES_LANGUAGE_TEXTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::languages {

struct LanguageTexts {
  std::string name;                  // "German"
  int index = 0;                     // 1 to 32: the language's block in a package
  std::string language_id;           // four hex digits, "0407"; the block body's prefix
  std::string code_page;             // iconv name of the Windows code page, "WINDOWS-1252"
  std::vector<std::string> strings;  // string ids 1..67 at [0..66], UTF-8

  // Where each came from in a source file, for messages (not compiled).
  std::vector<int> string_lines;  // parallel to strings; 0 when unknown
  int index_line = 0;
  int language_id_line = 0;
  int code_page_line = 0;
};

// Problems found in a file, each as "path:line: text" (line 0: the file).
using Problems = std::vector<std::string>;

// Reads the source form ("key = value" header, then "id = text" lines).
// Returns the texts when the file is well formed on its own.
std::optional<LanguageTexts> ParseLanguageSource(std::string_view source, const std::string& path,
                                                 Problems* problems);

// Checks a parsed language against the package's catalogue (its place, id
// and code page) and, when `english` is given, against the English texts:
// "{undefined}", empty texts, the product placeholder and the accelerator
// marks where the English has them.
void CheckLanguage(const LanguageTexts& texts, const LanguageTexts* english,
                   const std::string& path, Problems* problems);

// The compiled form: a "tavro-language 1" line, the four header lines as
// "key=value", an empty line, then the 67 strings, each ended by a NUL byte.
std::string CompileLanguage(const LanguageTexts& texts);
std::optional<LanguageTexts> ReadCompiledLanguage(std::string_view bytes, std::string* error);

}  // namespace tavro::languages

#endif  // TAVRO_TOOLS_LANGUAGES_LANGUAGE_TEXTS_H_
