// Builds packages for the start-up tests: stub bytes, a plug-in image with
// the marker, language blocks and a settings record, each of which a test
// may damage before joining them.
#ifndef TAVRO_TESTS_STARTUP_PACKAGE_FIXTURE_H_
#define TAVRO_TESTS_STARTUP_PACKAGE_FIXTURE_H_

#include <string>
#include <vector>

#include "package/package_layout.h"

namespace tavro::testing {

// 76,800 bytes with the marker at its place; its NUL bytes stored as blanks
// when `blanks`. The other bytes are a pattern without NUL bytes.
std::string TestImage(bool blanks = false);

// "{SLF}", a length, then the body; `block_length` overrides the length field.
std::string LanguageBlock(const std::string& body);
std::string LanguageBlockWithLength(const std::string& body, uint32_t block_length);

// A body: four prefix bytes, then the strings joined by NUL bytes.
std::string LanguageBody(const std::vector<std::string>& strings);

// English-like and German-like texts for ids 1 to 67; ids 38 and 43 as the
// shipped catalogue has them in English, a German id 38 in block 3.
std::vector<std::string> EnglishStrings();
std::vector<std::string> GermanStrings();
inline constexpr char kEnglishArchiveError[] =
    "The file archive part of %Tavro Product% is missing.  You need all parts in the same folder "
    "in order to extract %Tavro Product%.  Please download all parts.";
inline constexpr char kEnglishSettingsError[] =
    "Unable to open the setup file. The compressed files may be corrupted. Please try downloading "
    "the %Tavro Product% again.";
inline constexpr char kGermanArchiveError[] =
    "Ein Teil des Archivs von %Tavro Product% fehlt.";

// A valid record: archive "Test.7z", mode 255, folder "/tmp/tavro-dest",
// product "Test Product", run command "Setup.exe", finish view 1.
TSfxSettings TestSettings();
std::string RecordBytes(const TSfxSettings& settings);

struct TestPackage {
  std::string stub = std::string(layout::kStandardStubLength, 'S');
  std::string image = TestImage();
  std::vector<std::string> blocks;
  std::string record = RecordBytes(TestSettings());
  std::string trailer;

  // 32 blocks: 1 English, 3 German, the others English again.
  static TestPackage Standard();
  std::string Bytes() const;
  // Offset of the first block, of the record.
  size_t BlocksOffset() const { return stub.size() + image.size(); }
  size_t RecordOffset() const;
};

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_STARTUP_PACKAGE_FIXTURE_H_
