/*
 * Builds the list of paths an installation should hold, reads option names out of help text, and
 * writes a small folder tree to pack. The expected list is partly fixed and partly read from the
 * build's output on disk, so it follows what the build really made. The Windows files join it as a
 * set or not at all.
 */
#include "tests/packaging/packaging_support.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace tavro::testing {

namespace fs = std::filesystem;

ProcessResult Shell(const std::string& script) { return RunProcess({"/bin/sh", "-c", script}); }

std::vector<std::string> WindowsBuildFiles() {
  return {kWindowsBuildDir + "/bin/tavro-sfx.exe", kWindowsBuildDir + "/share/tavro/plugin-image.dll",
          kWindowsBuildDir + "/share/tavro/7z.dll"};
}

bool WindowsBuildIsThere() {
  const std::vector<std::string> files = WindowsBuildFiles();
  // A path that does not exist gives false here instead of throwing, so a Windows build that was
  // never made simply counts as absent.
  return std::all_of(files.begin(), files.end(), [](const std::string& f) { return fs::is_regular_file(f); });
}

std::vector<std::string> InstalledFiles() {
  std::vector<std::string> files = {
      "bin/tavro-pack",
      "lib/tavro/tavro-sfx",
      "share/man/man1/tavro-pack.1.gz",
      "share/man/man7/tavro-sfx.7.gz",
      "share/bash-completion/completions/tavro-pack",
      "share/doc/tavro/copyright",
      "share/doc/tavro/changelog.gz",
  };
  // The plug-in images and the languages, as the build made them.
  const fs::path share = TAVRO_SHARE_DIR;
  // Throws if the share folder is missing. Folders are left out, but the files below them keep
  // their relative path.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(share)) {
    if (!e.is_directory()) files.push_back("lib/tavro/" + fs::relative(e.path(), share).string());
  }
  if (WindowsBuildIsThere()) {
    for (const std::string& f : WindowsBuildFiles()) files.push_back("lib/tavro/windows/" + fs::path(f).filename().string());
  }
  // The directory walk has no fixed order; sorting makes the result the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> options;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // "  -o, --output FILE      the package to write": indented a little,
    // and the names end at the gap before the description.
    const size_t first = line.find_first_not_of(' ');
    // Accepts an indent of one to six spaces followed by a dash. A blank line gives npos, which is
    // above 6, so line[first] is never read with it.
    if (first == 0 || first > 6 || first == std::string::npos || line[first] != '-') continue;
    // Without a gap, find gives npos and substr stops at the end of the line. "  -o, --output FILE
    // the package" is cut to "-o, --output FILE", which yields "-o" and "--output"; FILE has no
    // dash and is dropped.
    std::istringstream words(line.substr(first, line.find("  ", first) - first));
    for (std::string word; words >> word;) {
      if (word.ends_with(",")) word.pop_back();
      if (word.starts_with("-")) options.insert(word);
    }
  }
  return options;
}

void MakeSourceTree(const std::string& folder) {
  fs::create_directories(folder + "/docs/deep/er");
  fs::create_directories(folder + "/empty folder");
  WriteFileBytes(folder + "/setup.sh", "#!/bin/sh\necho setup\n", /*executable=*/true);
  WriteFileBytes(folder + "/docs/readme.txt", "read me\n");
  WriteFileBytes(folder + "/docs/deep/er/Ünïcødé.txt", std::string(70000, 'u'));
  WriteFileBytes(folder + "/docs/empty", "");
}

}  // namespace tavro::testing
