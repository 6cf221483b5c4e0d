// Build step: checks every language source file and writes its compiled
// form, NN.lang, into the output folder, where the packer finds them.
// Any problem in any file fails the build, with every problem listed.
//
//   tavro-compile-languages OUTDIR SOURCE...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "platform/env.h"
#include "tools/languages/language_texts.h"

namespace fs = std::filesystem;
namespace languages = tavro::languages;
using tavro::Env;
using tavro::FullPath;
using tavro::ReadFileToString;
using tavro::WriteStringToPlacedFile;

namespace {

// "03-german.txt" -> 3; 0 when the name does not start with "NN-".
int IndexFromFileName(const std::string& name) {
  // At least one character must follow the dash, so "03-" gives 0. The casts keep isdigit defined
  // for bytes above 127, which are negative where char is signed.
  if (name.size() < 4 || !isdigit(static_cast<unsigned char>(name[0])) ||
      !isdigit(static_cast<unsigned char>(name[1])) || name[2] != '-') {
    return 0;
  }
  return (name[0] - '0') * 10 + (name[1] - '0');
}

// Pads to two digits, so 3 becomes "03.lang" and its first two characters also serve as the prefix
// a source name must have.
std::string CompiledName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d.lang", index);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tavro-compile-languages OUTDIR SOURCE...\n");
    return 2;
  }
  const fs::path out_dir = argv[1];
  Env* env = Env::Default();
  languages::Problems problems;
  std::map<int, std::pair<std::string, languages::LanguageTexts>> parsed;  // by index

  // A source that fails a step here stays out of the map, but the loop goes on, so one run reports
  // problems from all sources.
  for (int k = 2; k < argc; ++k) {
    const std::string path = argv[k];
    std::string source;
    std::string why;
    if (!ReadFileToString(env, FullPath(env, path), &source, &why)) {
      problems.push_back(path + ":0: cannot read the file: " + why);
      continue;
    }
    auto texts = languages::ParseLanguageSource(source, path, &problems);
    if (!texts) continue;
    // With index 4 inside "03-german.txt", 3 and 4 differ and the message asks for the prefix
    // "04-".
    int from_name = IndexFromFileName(fs::path(path).filename().string());
    if (from_name != texts->index) {
      problems.push_back(path + ":" + std::to_string(texts->index_line) + ": index " +
                         std::to_string(texts->index) +
                         " does not match the file name, which must start with " +
                         CompiledName(texts->index).substr(0, 2) + "-");
      continue;
    }
    // The first source on the command line keeps the index; two with the same one would be written
    // to the same NN.lang.
    if (parsed.count(texts->index) != 0) {
      problems.push_back(path + ":0: index " + std::to_string(texts->index) +
                         " is already taken by " + parsed[texts->index].first);
      continue;
    }
    parsed[texts->index] = {path, *texts};
  }

  // Points into the map, whose elements stay in place. It remains null without English, and the
  // other languages are still passed to CheckLanguage.
  const languages::LanguageTexts* english = nullptr;
  if (parsed.count(1) != 0) {
    english = &parsed[1].second;
  } else {
    problems.push_back(
        "the English texts (index 1, 01-english.txt) are missing or malformed; "
        "every other language is checked against them");
  }
  // Goes in index order, not command-line order, and includes English, which is compared with
  // itself.
  for (const auto& [index, entry] : parsed) {
    languages::CheckLanguage(entry.second, english, entry.first, &problems);
  }

  // Nothing has been written up to here, so a problem in one source leaves the output folder as it
  // was.
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    std::fprintf(stderr, "tavro-compile-languages: %zu problem(s) in the language files\n",
                 problems.size());
    return 1;
  }

  std::error_code error;
  fs::create_directories(out_dir, error);
  std::set<std::string> written;
  for (const auto& [index, entry] : parsed) {
    const std::string name = CompiledName(index);
    const fs::path target = out_dir / name;
    std::string why;
    // A failed write returns before the sweep below, so no older file is removed then.
    if (!WriteStringToPlacedFile(env, FullPath(env, target.string()), languages::CompileLanguage(entry.second),
                                 false, &why)) {
      std::fprintf(stderr, "tavro-compile-languages: %s\n", why.c_str());
      return 1;
    }
    written.insert(name);
  }
  // A language whose source was removed must not linger in packages.
  for (const auto& entry : fs::directory_iterator(out_dir, error)) {
    const std::string name = entry.path().filename().string();
    // Only .lang files that this run did not write are removed; other files in the folder stay.
    if (entry.path().extension() == ".lang" && written.count(name) == 0) {
      fs::remove(entry.path(), error);
    }
  }
  return 0;
}
