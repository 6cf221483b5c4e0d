// The built stub packed by the built packer into a folder of the test's
// own, and run as a child process without a display unless a test gives one.
#ifndef TAVRO_TESTS_UI_PACKED_STUB_SUPPORT_H_
#define TAVRO_TESTS_UI_PACKED_STUB_SUPPORT_H_

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/slow_archive.h"

namespace tavro::testing {

namespace fs = std::filesystem;

inline const char kPackedProduct[] = "Tavro Test";

class PackedStub {
 public:
  PackedStub();
  // Both programs are built (a sanitizer build's stub is too large to pack).
  static bool Available();

  // Packs `files` (relative path -> bytes; a path ending in "/" is a folder)
  // as root/Setup with the archive root/Setup.7z (files ending in ".sh" may
  // be run); the proposed destination
  // is root/out. `options` go to the packer as well.
  void Pack(const std::map<std::string, std::string>& files, const std::vector<std::string>& options = {});
  // Packs an archive the test has made at root/Setup.7z.
  void PackArchive(const std::vector<std::string>& options = {});

  // The stub's environment: PATH, HOME, TMPDIR=temp, LANG=C (or `lang`),
  // then `extra` ("DISPLAY=:5"), nothing else.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {},
                                       const std::string& lang = "C") const;
  // Runs root/Setup with `arguments` and the environment above.
  ProcessResult Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {}) const;
  // What a run left in its temp folder (a work folder, a plug-in copy).
  std::vector<std::string> LeftInTemp() const { return temp_.Entries(); }

  const fs::path& root() const { return root_; }
  fs::path setup() const { return root_ / "Setup"; }
  fs::path archive() const { return root_ / "Setup.7z"; }
  fs::path out() const { return root_ / "out"; }
  fs::path temp() const { return temp_.path(); }

 private:
  TempFolder folder_, temp_;
  fs::path root_;
};


// Text `id` of a language source file (tools/languages/`file`) as its line
// stands (the texts used here hold no escapes).
std::string LanguageText(const std::string& file, int id);

// Every file and folder below `folder`: relative path -> bytes, "/" for a folder.
std::map<std::string, std::string> TreeOf(const fs::path& folder);

// What `7z x` extracts from `archive`, as TreeOf gives it.
std::map<std::string, std::string> SevenZipTree(const fs::path& archive);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_UI_PACKED_STUB_SUPPORT_H_
