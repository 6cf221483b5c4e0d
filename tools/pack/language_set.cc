/*
 * Builds the text blocks of a package's languages from a folder of compiled .lang files. Each file
 * is read, encoded for the target and stored under the language index it names itself, in maps,
 * because a directory is listed in no particular order. Only when all files are in are the blocks
 * put in order and the gaps filled with the English one. A file that is refused fails the whole
 * load, whereas missing languages other than English only give a warning.
 */
#include "platform/env.h"
#include "tools/pack/language_set.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "package/package_layout.h"
#include "tools/languages/language_catalogue.h"
#include "tools/languages/language_texts.h"

namespace tavro::pack {
namespace {

namespace fs = std::filesystem;
using languages::LanguageTexts;

// "2, 5-9, 12": the missing indexes, for the warning.
std::string Ranges(const std::vector<int>& numbers) {
  std::string out;
  // Each pass takes one run of consecutive numbers, so `numbers` must be ascending. For 2, 5, 6, 7
  // the first pass writes "2", the second finds the run up to 7 and writes "5-7".
  for (size_t k = 0; k < numbers.size();) {
    size_t end = k;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    if (!out.empty()) out += ", ";
    out += std::to_string(numbers[k]);
    if (end > k) out += "-" + std::to_string(numbers[end]);
    k = end + 1;
  }
  return out;
}

std::optional<std::string> BodyFor(const LanguageTexts& texts, const TargetEncoding& target,
                                   const std::string& source, std::string* error) {
  if (texts.language_id.size() != layout::kBodyPrefixLength ||
      texts.language_id.find('\0') != std::string::npos) {
    *error = source + ": language id \"" + texts.language_id + "\" is not " +
             std::to_string(layout::kBodyPrefixLength) + " characters";
    return std::nullopt;
  }
  std::vector<std::string> encoded;
  for (size_t k = 0; k < texts.strings.size(); ++k) {
    // Text ids count from 1 and the vector from 0, hence k + 1 in the message.
    auto text = target.EncodeLanguageText(texts.strings[k], texts.code_page);
    if (!text) {
      *error = source + ": id " + std::to_string(k + 1) + " of " + texts.name + " cannot be " +
               "encoded in " + target.CodePageName(texts.code_page);
      return std::nullopt;
    }
    encoded.push_back(*text);
  }
  std::string body = layout::LanguageBlockBody(texts.language_id, encoded);
  // Measured on the finished body, since encoding can change the number of bytes a text takes.
  if (body.size() > layout::kMaxBodyLength) {
    *error = source + ": the texts of " + texts.name + " take " + std::to_string(body.size()) +
             " bytes; a block holds at most " + std::to_string(layout::kMaxBodyLength);
    return std::nullopt;
  }
  return body;
}

}  // namespace

std::optional<std::vector<std::string>> LoadLanguageBodies(const std::string& dir,
                                                           const TargetEncoding& target,
                                                           std::vector<std::string>* warnings,
                                                           std::string* error,
                                                           std::vector<std::string>* code_pages) {
  std::map<int, std::string> bodies;
  std::map<int, std::string> pages;
  std::error_code ec;
  // With `ec` a folder that cannot be opened is reported through `error` instead of an exception.
  fs::directory_iterator entries(dir, ec);
  if (ec) {
    *error = "cannot read the language folder " + dir + ": " + ec.message();
    return std::nullopt;
  }
  for (const fs::directory_entry& entry : entries) {
    if (entry.path().extension() != ".lang") continue;
    const std::string path = entry.path().string();
    std::string bytes;
    ReadFileToString(Env::Default(), FullPath(Env::Default(), path), &bytes);
    std::string why;
    auto texts = languages::ReadCompiledLanguage(bytes, &why);
    if (!texts) {
      *error = path + ": " + why;
      return std::nullopt;
    }
    if (texts->index < 1 || texts->index > layout::kMaxLanguages) {
      *error = path + ": language index " + std::to_string(texts->index) + " is outside 1 to " +
               std::to_string(layout::kMaxLanguages);
      return std::nullopt;
    }
    // The index comes from the file's contents, not its name, so two files can claim the same one.
    // Taking either would let the listing order decide.
    if (bodies.count(texts->index) != 0) {
      *error = path + ": a second file for language " + std::to_string(texts->index);
      return std::nullopt;
    }
    auto body = BodyFor(*texts, target, path, error);
    if (!body) return std::nullopt;
    bodies[texts->index] = *body;
    pages[texts->index] = texts->code_page;
  }
  // Has to come before the gaps are filled: there bodies[1] would otherwise quietly create an
  // empty English block.
  if (bodies.count(1) == 0) {
    *error = "no English texts (01.lang) in " + dir;
    return std::nullopt;
  }

  // Gives one code page for each language found, in index order and without the gaps. With only
  // languages 1 and 3 present it has two entries, so its positions do not match those of the
  // returned bodies.
  if (code_pages != nullptr) {
    code_pages->clear();
    for (const auto& [index, page] : pages) code_pages->push_back(page);
  }
  std::vector<std::string> ordered;
  std::vector<int> missing;
  for (int index = 1; index <= layout::kMaxLanguages; ++index) {
    auto found = bodies.find(index);
    if (found == bodies.end()) missing.push_back(index);
    // Language `index` ends up at position index - 1, and the result has kMaxLanguages entries
    // however many files there were.
    ordered.push_back(found != bodies.end() ? found->second : bodies[1]);
  }
  if (!missing.empty()) {
    // The fill added nothing to `bodies`, so its size is still the number of files read.
    // `warnings` must not be null when languages are missing.
    warnings->push_back("only " + std::to_string(bodies.size()) + " of " +
                        std::to_string(layout::kMaxLanguages) + " languages found in " + dir +
                        "; the blocks of languages " + Ranges(missing) +
                        " carry the English texts");
  }
  return ordered;
}

}  // namespace tavro::pack
