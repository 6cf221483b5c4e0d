#include "package/package_reader.h"

#include <gtest/gtest.h>

#include "tests/startup/package_fixture.h"

namespace tavro {
namespace {

using testing::LanguageBlock;
using testing::LanguageBlockWithLength;
using testing::LanguageBody;
using testing::TestPackage;

PackageStatus Read(const std::string& bytes, PackageContents* contents) {
  MemoryFile source(bytes);
  return ReadPackage(source, contents);
}

// A package whose marker's first byte stands at `marker_offset`.
TestPackage WithMarkerAt(uint32_t marker_offset) {
  TestPackage package = TestPackage::Standard();
  package.stub.assign(marker_offset - layout::kPluginMarkerOffset, 'S');
  return package;
}

struct MarkerCase {
  uint32_t marker_offset;
  bool found;
};

class MarkerPlacement : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerPlacement, FoundOnlyInsideTheSearchedWindows) {
  const MarkerCase& c = GetParam();
  TestPackage package = WithMarkerAt(c.marker_offset);
  PackageContents contents;
  PackageStatus status = Read(package.Bytes(), &contents);
  if (!c.found) {
    EXPECT_EQ(status, PackageStatus::kImageNotFound);
    return;
  }
  ASSERT_EQ(status, PackageStatus::kOk);
  EXPECT_EQ(contents.image_start, c.marker_offset - layout::kPluginMarkerOffset);
  EXPECT_EQ(contents.image, package.image);
  EXPECT_EQ(contents.block_bodies.size(), 32u);
  EXPECT_EQ(contents.settings_offset, package.RecordOffset());
}

// Windows start at 850,000 + k * 985 and hold start offsets 0 to 984; the
// last window that starts at or before 1,500,000 is k = 659.
INSTANTIATE_TEST_SUITE_P(
    Search, MarkerPlacement,
    ::testing::Values(MarkerCase{849999, false},  // one byte before the range
                      MarkerCase{850000, true},   // first window, offset 0
                      MarkerCase{850984, true},   // first window, last start
                      MarkerCase{850985, true},   // split: next window, offset 0
                      MarkerCase{851023, true},   // split: next window, offset 38
                      MarkerCase{954866, true},   // where the packer puts it
                      MarkerCase{850000 + 659 * 985 + 984, true},  // last start tried
                      MarkerCase{850000 + 659 * 985 + 985, false}));

TEST(PackageReader, MarkerStoredWithBlanksIsFound) {
  TestPackage package = TestPackage::Standard();
  package.image = testing::TestImage(/*blanks=*/true);
  PackageContents contents;
  ASSERT_EQ(Read(package.Bytes(), &contents), PackageStatus::kOk);
  EXPECT_EQ(contents.image, package.image);
}

TEST(PackageReader, FirstMarkerWinsOverALaterOne) {
  TestPackage package = WithMarkerAt(900000);
  // A second marker further on, inside the first block's body.
  package.blocks[0] = LanguageBlock(LanguageBody({"A", layout::PluginMarker()}));
  PackageContents contents;
  ASSERT_EQ(Read(package.Bytes(), &contents), PackageStatus::kOk);
  EXPECT_EQ(contents.image_start, 900000 - layout::kPluginMarkerOffset);
}

TEST(PackageReader, FileSizeDecidesWhetherTheFirstWindowIsRead) {
  // Marker at 850,000: the first window needs 851,024 bytes of file.
  const std::string bytes = WithMarkerAt(850000).Bytes();
  PackageContents contents;
  EXPECT_EQ(Read(bytes.substr(0, 851023), &contents), PackageStatus::kImageNotFound);
  // One byte more and the image is found; the record is then cut short.
  EXPECT_EQ(Read(bytes.substr(0, 851024), &contents), PackageStatus::kMalformed);
  EXPECT_EQ(contents.image_start, 850000 - layout::kPluginMarkerOffset);
  EXPECT_EQ(Read("", &contents), PackageStatus::kImageNotFound);
  EXPECT_EQ(Read(std::string(1000, ' '), &contents), PackageStatus::kImageNotFound);
}

TEST(PackageReader, FewerBlocksAndBytesAfterTheRecord) {
  TestPackage package = TestPackage::Standard();
  package.blocks.resize(10);
  package.trailer = std::string(4, '\0') + std::string(5784, 'C');
  PackageContents contents;
  ASSERT_EQ(Read(package.Bytes(), &contents), PackageStatus::kOk);
  EXPECT_EQ(contents.block_bodies.size(), 10u);
  EXPECT_EQ(contents.block_bodies[2], LanguageBody(testing::GermanStrings()));
  EXPECT_EQ(contents.settings.Bytes(), testing::TestSettings().Bytes());

  package.blocks.clear();
  ASSERT_EQ(Read(package.Bytes(), &contents), PackageStatus::kOk);
  EXPECT_TRUE(contents.block_bodies.empty());
}

struct DamageCase {
  const char* name;
  void (*damage)(TestPackage&);
  PackageStatus expected;
};

class DamagedPackage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPackage, IsReportedNotTrusted) {
  TestPackage package = TestPackage::Standard();
  GetParam().damage(package);
  PackageContents contents;
  EXPECT_EQ(Read(package.Bytes(), &contents), GetParam().expected);
}

std::string Cut(const std::string& bytes, size_t keep) { return bytes.substr(0, keep); }

const DamageCase kDamageCases[] = {
    {"magic_PSY", [](TestPackage& p) { p.record[3] = 'Y'; }, PackageStatus::kBadMagic},
    {"magic_length_0", [](TestPackage& p) { p.record[0] = 0; }, PackageStatus::kBadMagic},
    {"magic_length_4", [](TestPackage& p) { p.record[0] = 4; }, PackageStatus::kBadMagic},
    {"magic_lower_case", [](TestPackage& p) { p.record[1] = 'p'; }, PackageStatus::kBadMagic},
    {"block_length_8", [](TestPackage& p) { p.blocks[4] = LanguageBlockWithLength("", 8); },
     PackageStatus::kMalformed},
    {"block_length_0", [](TestPackage& p) { p.blocks[0] = LanguageBlockWithLength("", 0); },
     PackageStatus::kMalformed},
    {"block_length_9_empty_body", [](TestPackage& p) { p.blocks[4] = LanguageBlock(""); },
     PackageStatus::kOk},
    {"body_76799", [](TestPackage& p) { p.blocks[1] = LanguageBlock(std::string(76799, 'x')); },
     PackageStatus::kOk},
    {"body_76800", [](TestPackage& p) { p.blocks[1] = LanguageBlock(std::string(76800, 'x')); },
     PackageStatus::kMalformed},
    {"block_length_4GiB", [](TestPackage& p) { p.blocks[1] = LanguageBlockWithLength("x", 0xFFFFFFFF); },
     PackageStatus::kMalformed},
    {"body_100_strings", [](TestPackage& p) { p.blocks[0] = LanguageBlock(std::string(99, '\0')); },
     PackageStatus::kOk},
    {"body_101_strings", [](TestPackage& p) { p.blocks[0] = LanguageBlock(std::string(100, '\0')); },
     PackageStatus::kMalformed},
    {"33_blocks", [](TestPackage& p) { p.blocks.push_back(p.blocks[0]); }, PackageStatus::kMalformed},
    {"block_magic_broken", [](TestPackage& p) { p.blocks[5][0] = '['; },
     // The blocks end there; the record is then read from the broken block.
     PackageStatus::kBadMagic},
    // A file cut short anywhere.
    // The marker at 850,900 lies in the first window, which ends 124 bytes
    // after it: the file may end there, inside the image.
    {"cut_in_image",
     [](TestPackage& p) {
       p.stub.resize(850900 - layout::kPluginMarkerOffset);
       p.image.resize(layout::kPluginMarkerOffset + 124);
       p.blocks.clear();
       p.record.clear();
     },
     PackageStatus::kMalformed},
    {"cut_in_magic", [](TestPackage& p) { p.blocks.back() = "{SL"; p.record.clear(); },
     PackageStatus::kMalformed},
    {"cut_in_length", [](TestPackage& p) { p.blocks.back() = Cut(p.blocks.back(), 7); p.record.clear(); },
     PackageStatus::kMalformed},
    {"cut_in_body", [](TestPackage& p) { p.blocks.back() = Cut(p.blocks.back(), 100); p.record.clear(); },
     PackageStatus::kMalformed},
    {"cut_in_record", [](TestPackage& p) { p.record.resize(831); }, PackageStatus::kMalformed},
    {"no_record", [](TestPackage& p) { p.record.clear(); }, PackageStatus::kMalformed},
};

INSTANTIATE_TEST_SUITE_P(Layout, DamagedPackage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackageReader, ShortReadsFromTheSourceAreNotTrusted) {
  // A source that hands out at most 700 bytes per read, as a pipe might.
  class Trickle : public MemoryFile {
   public:
    using MemoryFile::MemoryFile;
    bool Read(void* out, uint32_t length, uint32_t* done) override {
      return MemoryFile::Read(out, std::min<uint32_t>(length, 700), done);
    }
  };
  Trickle source(TestPackage::Standard().Bytes());
  PackageContents contents;
  // The search skips what it could not read and the copy of the image is
  // cut short: either way nothing is taken for a package.
  EXPECT_NE(ReadPackage(source, &contents), PackageStatus::kOk);
}

}  // namespace
}  // namespace tavro
