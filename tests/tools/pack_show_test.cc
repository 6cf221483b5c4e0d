// tavro-pack --show on packages the packer wrote and on damaged ones.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <cstdlib>
#include <cwchar>
#include <sstream>

#include "package/package_reader.h"
#include "package/settings_extension.h"
#include "package/sha256.h"
#include "tools/pack/carried_plugin.h"
#include "tests/tools/pack_support.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::PackFolder;
using testing::ProcessResult;
using testing::ReadFileBytes;

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

class Show : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessResult run = folder_.Pack(
        {"--archive", "X.7z", "-o", folder_.Path("out"), "--product", "Tavro Demo", "--destination",
         "%temp%TavroDemo", "--run", "run-demo.sh", "--overwrite", "confirm", "--destination-mode",
         "1", "--hide-overwrite-choice", "--auto-extract", "--no-finish-view"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  ProcessResult ShowFile(const std::string& path) {
    return testing::RunProcess({testing::kPackerPath, "--show", path});
  }
  PackFolder folder_;
};

TEST_F(Show, PrintsTheLayoutAndEveryField) {
  ProcessResult run = ShowFile(folder_.Path("out"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string& out = run.out;
  EXPECT_THAT(out, HasSubstr("Stub length:   878,592\n"));
  EXPECT_THAT(out, HasSubstr("Plug-in image: 878,592 to 955,391 (76,800 bytes)\n"));
  EXPECT_THAT(out, HasSubstr("Marker offset: 954,866\n"));
  EXPECT_THAT(out, HasSubstr("  block  1: English, length "));
  EXPECT_THAT(out,
              HasSubstr("67 strings, prefix \"0409\"\n      6 \"&Next >\", 7 \"&Cancel\", 8 \"&Finish\"\n"));
  EXPECT_THAT(out, HasSubstr("  Magic:               \"PSZ\" (valid)\n"));
  EXPECT_THAT(out, HasSubstr("  ArchiveName:         \"X.7z\" (length 4)\n"));
  EXPECT_THAT(out, HasSubstr("  DestinationMode:     1 (the temp folder)\n"));
  EXPECT_THAT(out, HasSubstr("  DestinationFolder:   \"%temp%TavroDemo\" (length 15)\n"));
  EXPECT_THAT(out, HasSubstr("  OverwriteMode:       2 (confirm)\n"));
  EXPECT_THAT(out, HasSubstr("  ProductName:         \"Tavro Demo\" (length 10)\n"));
  EXPECT_THAT(out, HasSubstr("  RunCommand:          \"run-demo.sh\" (length 11)\n"));
  EXPECT_THAT(out, HasSubstr("  HideOverwriteChoice: 1 (choice hidden)\n"));
  EXPECT_THAT(out, HasSubstr("  AutoExtract:         1 (starts at once)\n"));
  EXPECT_THAT(out, HasSubstr("  ShowFinishView:      0 (no finish view)\n"));
  EXPECT_THAT(out, HasSubstr("  Extension block:     version 3, 86 bytes\n"));
  EXPECT_THAT(out, HasSubstr("  Settings texts:      UTF-8 (flagged)\n"));
  EXPECT_THAT(out, HasSubstr("  Reserved bytes:      all zero\n"));
  const std::string image = ReadFileBytes(folder_.Path("out")).substr(878592, layout::kPluginImageSize);
  std::array<uint8_t, kSha256Size> digest;
  Sha256(reinterpret_cast<const uint8_t*>(image.data()), image.size(), digest.data());
  EXPECT_THAT(out, HasSubstr("Image SHA-256 (recorded; checked):\n  " + pack::HexDigest(digest) + "\n"));
  EXPECT_THAT(out, HasSubstr("Window icon:   none (the desktop theme's)\n"));
  EXPECT_THAT(out, HasSubstr("Bytes after the record: 0\n"));
}

// A Linux package's window icon lies right behind the record, where the
// record's block says; --show gives its size and pixel size, and calls it
// damaged once its bytes change.
TEST_F(Show, NamesTheWindowIconAndItsDamage) {
  if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "ImageMagick's convert missing";
  const std::string png_path = folder_.Path("icon.png");
  ASSERT_EQ(std::system(("convert -size 7x5 xc:blue '" + png_path + "'").c_str()), 0);
  const std::string png = ReadFileBytes(png_path);
  ProcessResult pack = folder_.Pack({"--archive", "X.7z", "-o", folder_.Path("iconic"), "--icon", png_path});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  const std::string packed = ReadFileBytes(folder_.Path("iconic"));
  MemoryFile source(packed);
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  const uint64_t record_end = contents.settings_offset + layout::kSettingsSize;
  EXPECT_EQ(packed.substr(record_end), png);
  SettingsExtension extension;
  ASSERT_EQ(ReadSettingsExtension(contents.settings, &extension), ExtensionStatus::kPresent);
  EXPECT_EQ(extension.icon_offset, record_end);
  EXPECT_EQ(extension.icon_length, png.size());

  ProcessResult run = ShowFile(folder_.Path("iconic"));
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("Window icon:   PNG, " + std::to_string(png.size()) + " bytes at " +
                                 Grouped(record_end) + ", 7x5 pixels\n"));

  std::string changed = packed;
  changed.back() = char(changed.back() ^ 1);
  testing::WriteFileBytes(folder_.Path("changed"), changed);
  run = ShowFile(folder_.Path("changed"));
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_THAT(run.out, HasSubstr("Window icon:   DAMAGED"));
}

// What --show says of the image's digest when the image or the record's
// block is not as the packer wrote them.
TEST_F(Show, NamesAnImageThatDiffersFromItsDigest) {
  const std::string packed = ReadFileBytes(folder_.Path("out"));
  MemoryFile source(packed);
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  const size_t block = size_t(contents.settings_offset) + layout::kExtensionAt;
  const struct {
    const char* name;
    size_t at;
    char value;  // the byte's new value
    bool zero_block;
    const char* says;
    int status;
  } cases[] = {
      {"a flipped image byte", contents.image_start + 5000, char(packed[contents.image_start + 5000] ^ 0x10), false,
       "(DAMAGED: the record holds another)", 1},
      {"a block of length 0", block + layout::kExtensionLengthAt, 0, false,
       "(DAMAGED: the record's extension block cannot be read)", 1},
      {"no block", 0, 0, true, "(not recorded: the stub loads the image unchecked)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = packed;
    if (c.zero_block) {
      std::fill_n(bytes.begin() + long(block), layout::kExtensionRoom, '\0');
    } else {
      bytes[c.at] = c.value;
    }
    testing::WriteFileBytes(folder_.Path("changed"), bytes);
    ProcessResult run = ShowFile(folder_.Path("changed"));
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    std::array<uint8_t, kSha256Size> digest;
    Sha256(reinterpret_cast<const uint8_t*>(bytes.data()) + contents.image_start, layout::kPluginImageSize,
           digest.data());
    EXPECT_THAT(run.out, HasSubstr("Image SHA-256 " + std::string(c.says) + ":\n  " + pack::HexDigest(digest) + "\n"));
  }
}

TEST_F(Show, CountsThirtyTwoBlocksOf67Strings) {
  if (testing::CompiledLanguageCount() < 32) GTEST_SKIP() << "not all 32 languages are written yet";
  ProcessResult run = ShowFile(folder_.Path("out"));
  EXPECT_THAT(run.out, HasSubstr("Language blocks: 32\n"));
  size_t blocks = 0;
  for (size_t at = run.out.find("67 strings"); at != std::string::npos;
       at = run.out.find("67 strings", at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 32u);
  EXPECT_THAT(run.out, HasSubstr("  block 32: Ukrainian, length "));
}

// Columns as a UTF-8 terminal counts them (wcwidth).
size_t TerminalColumns(const std::string& line) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  const locale_t old = uselocale(utf8);
  size_t columns = 0;
  std::mbstate_t state{};
  for (size_t at = 0; at < line.size();) {
    wchar_t c;
    const size_t length = std::mbrtowc(&c, line.data() + at, line.size() - at, &state);
    if (length == 0 || length > line.size() - at) return line.size();  // not UTF-8: every byte
    const int width = wcwidth(c);
    columns += width < 0 ? 1 : size_t(width);
    at += length;
  }
  uselocale(old);
  freelocale(utf8);
  return columns;
}

// On a terminal of 80 columns every line stands on one, in every language,
// and each block is named by its language.
TEST_F(Show, EveryLineFitsEightyColumnsAndEachBlockNamesItsLanguage) {
  if (testing::CompiledLanguageCount() < 32) GTEST_SKIP() << "not all 32 languages are written yet";
  const std::string package = folder_.Path("carried");
  ASSERT_EQ(folder_.Pack({"--archive", "X.7z", "-o", package, "--plugin", testing::kSystemPluginLibrary}).exit_code, 0);
  for (const std::string& path : {folder_.Path("out"), package}) {
    ProcessResult run = ShowFile(path);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(TerminalColumns(line), 80u) << line;
    for (const char* named : {"  block  6: Japanese, ", "  block 11: Chinese, simplified, ",
                              "  block 12: Chinese, traditional, ", "  block 21: Hebrew, "}) {
      EXPECT_THAT(run.out, HasSubstr(named));
    }
  }
}

TEST_F(Show, ReportsADamagedRecordAndTrailingBytes) {
  std::string package = testing::ReadFileBytes(folder_.Path("out"));
  package[package.size() - layout::kSettingsSize + 1] = 'Q';  // "QSZ"
  package += std::string(4, '\0') + "signature";
  testing::WriteFileBytes(folder_.Path("damaged"), package);
  ProcessResult run = ShowFile(folder_.Path("damaged"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.out, HasSubstr("  Magic:               \"QSZ\" (INVALID)\n"));
  EXPECT_THAT(run.out, HasSubstr("Bytes after the record: 13\n"));
}

// A record of an older packer, its block of version 1 without flags: the
// texts are the system code page's, and said to be.
TEST_F(Show, ARecordWithoutTheFlagKeepsItsTexts) {
  std::string package = testing::ReadFileBytes(folder_.Path("out"));
  const size_t block = package.size() - layout::kSettingsSize + layout::kExtensionAt;
  package[block + layout::kExtensionVersionAt] = 1;
  package[block + layout::kExtensionLengthAt] = char(layout::kExtensionVersion1Length);
  package.replace(block + layout::kExtensionFlagsAt, 4, std::string(4, '\0'));
  testing::WriteFileBytes(folder_.Path("older"), package);
  ProcessResult run = ShowFile(folder_.Path("older"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("  Extension block:     version 1, 38 bytes\n"));
  EXPECT_THAT(run.out, HasSubstr("  Settings texts:      the system code page (no UTF-8 flag)\n"));
  EXPECT_THAT(run.out, HasSubstr("  ProductName:         \"Tavro Demo\" (length 10)\n"));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Texts in:")));
}

// Damage done to the packed file, knowing where its blocks stand.
struct BrokenCase {
  const char* name;
  void (*damage)(std::string& package, const PackageContents& layout);
  int block;  // the block reported, from 1; 0: the record
  const char* says;
};

const BrokenCase kBrokenCases[] = {
    {"block_length_below_header",
     [](std::string& p, const PackageContents& c) {
       p.replace(c.block_offsets[4] + 5, 4, std::string("\x08\0\0\0", 4));
     },
     5,
     "its length is shorter than its header\n"},
    {"cut_in_header",
     [](std::string& p, const PackageContents& c) { p.resize(c.block_offsets.back() + 7); }, -1,
     "the file ends inside its header\n"},
    {"cut_in_body",
     [](std::string& p, const PackageContents& c) { p.resize(c.block_offsets.back() + 100); }, -1,
     "the file ends inside its body\n"},
    {"one_block_too_many",
     [](std::string& p, const PackageContents& c) {
       const size_t first = c.block_offsets[0];
       const size_t length = c.block_offsets.size() > 1 ? c.block_offsets[1] - first
                                                        : c.settings_offset - first;
       p.insert(c.settings_offset, p.substr(first, length));
     },
     layout::kMaxLanguages + 1, "more blocks than the 32 languages a stub reads\n"},
    {"cut_in_record", [](std::string& p, const PackageContents&) { p.pop_back(); }, 0,
     "  only 831 bytes left for the record\n"},
};

class ShowBroken : public Show, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(ShowBroken, SaysWhatIsWrongAndFails) {
  const BrokenCase& c = GetParam();
  std::string package = testing::ReadFileBytes(folder_.Path("out"));
  PackageContents layout;
  MemoryFile source(package);
  ASSERT_EQ(ReadPackage(source, &layout), PackageStatus::kOk);
  const int blocks = int(layout.block_offsets.size());
  if (c.block > blocks + 1) GTEST_SKIP() << "not all 32 languages are written yet";
  c.damage(package, layout);
  testing::WriteFileBytes(folder_.Path("broken"), package);

  ProcessResult run = ShowFile(folder_.Path("broken"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.out, HasSubstr(c.says));
  if (c.block != 0) {
    const int block = c.block > 0 ? c.block : blocks;  // -1: the last one
    EXPECT_THAT(run.out, HasSubstr("Language blocks: " + std::to_string(block - 1) + "\n"));
    EXPECT_THAT(run.out, HasSubstr("  block " + std::to_string(block) + " at "));
    EXPECT_THAT(run.out, Not(HasSubstr("Settings record")));
  }
  EXPECT_THAT(run.out, Not(HasSubstr("Magic:")));
}

INSTANTIATE_TEST_SUITE_P(Package, ShowBroken, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Show, SaysWhenThereIsNoImage) {
  testing::WriteFileBytes(folder_.Path("plain"), std::string(900000, 'z'));
  ProcessResult run = ShowFile(folder_.Path("plain"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.out, HasSubstr("Plug-in image: not found"));
  EXPECT_THAT(run.out, Not(HasSubstr("Settings record")));

  ProcessResult missing = ShowFile(folder_.Path("nothing-here"));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_THAT(missing.err, HasSubstr("cannot read " + folder_.Path("nothing-here") + ": No such file or directory"));
}

TEST(Help, ListsEveryOption) {
  ProcessResult run = testing::RunProcess({testing::kPackerPath, "--help"});
  EXPECT_EQ(run.exit_code, 0);
  for (const char* option :
       {"--archive", "--output", "--product", "--destination", "--destination-mode", "--overwrite",
        "--run", "--hide-overwrite-choice", "--auto-extract", "--no-finish-view", "--stub",
        "--plugin", "--languages", "--from", "--volume-size", "--show", "--target"}) {
    EXPECT_THAT(run.out, HasSubstr(std::string(option) + " ")) << option;
  }
}

}  // namespace
}  // namespace tavro
