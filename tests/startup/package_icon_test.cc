// The window icon a package carries behind its record, as the stub reads it:
// only from the place the record's extension block names, only when that
// place lies behind the record and inside the file, and only with the
// recorded digest.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "package/package_reader.h"
#include "package/settings_extension.h"
#include "package/sha256.h"
#include "tests/startup/package_fixture.h"

namespace tavro {
namespace {

using testing::TestPackage;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "stand-in for the picture's chunks";

struct Placement {
  uint64_t offset_from_record_end = 0;  // where the icon is said to lie
  uint32_t length = uint32_t(kPng.size());
  std::string digest_of = kPng;
  std::string after_record = kPng;  // what the file holds behind the record
  bool with_block = true;
};

struct IconCase {
  const char* name;
  Placement placement;
  IconStatus status;
};

TestPackage PackageWith(const Placement& p) {
  TestPackage package = TestPackage::Standard();
  package.blocks.resize(3);
  TSfxSettings settings = testing::TestSettings();
  if (p.with_block) {
    SettingsExtension extension;
    extension.icon_length = p.length;
    extension.icon_offset = p.length == 0 ? 0 : package.RecordOffset() + layout::kSettingsSize + p.offset_from_record_end;
    Sha256(reinterpret_cast<const uint8_t*>(p.digest_of.data()), p.digest_of.size(), extension.icon_sha256.data());
    WriteSettingsExtension(settings, extension);
  }
  package.record = testing::RecordBytes(settings);
  package.trailer = p.after_record;
  return package;
}

class PackageIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(PackageIcon, IsReadOnlyFromItsSoundPlace) {
  const IconCase& c = GetParam();
  MemoryFile source(PackageWith(c.placement).Bytes());
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  std::string png = "left over";
  EXPECT_EQ(ReadPackageIcon(source, contents, &png), c.status);
  EXPECT_EQ(png, c.status == IconStatus::kRead ? kPng : "");
}

Placement With(void (*change)(Placement&)) {
  Placement p;
  change(p);
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    PackageReader, PackageIcon,
    ::testing::Values(
        IconCase{"RightBehindTheRecord", Placement{}, IconStatus::kRead},
        // Something else stored after the icon is no part of it.
        IconCase{"FollowedByOtherBytes", With([](Placement& p) { p.after_record = kPng + "7z archive"; }),
                 IconStatus::kRead},
        IconCase{"FurtherOn", With([](Placement& p) {
                   p.offset_from_record_end = 5;
                   p.after_record = "12345" + kPng;
                 }),
                 IconStatus::kRead},
        IconCase{"NoExtensionBlock", With([](Placement& p) { p.with_block = false; }), IconStatus::kNone},
        IconCase{"BlockWithoutIcon", With([](Placement& p) { p.length = 0; }), IconStatus::kNone},
        IconCase{"DigestDiffers", With([](Placement& p) { p.digest_of = kPng + "x"; }), IconStatus::kDamaged},
        IconCase{"FileCutShort", With([](Placement& p) { p.after_record = kPng.substr(0, kPng.size() - 1); }),
                 IconStatus::kDamaged},
        IconCase{"NothingBehindTheRecord", With([](Placement& p) { p.after_record.clear(); }),
                 IconStatus::kDamaged},
        // An offset so large that offset + length wraps around.
        IconCase{"OffsetBeyondAnyFile",
                 With([](Placement& p) { p.offset_from_record_end = UINT64_MAX - 1'000'000'000; }),
                 IconStatus::kDamaged},
        IconCase{"LongerThanAStubReads", With([](Placement& p) {
                   p.after_record = std::string(layout::kMaxIconLength + 1, 'i');
                   p.digest_of = p.after_record;
                   p.length = layout::kMaxIconLength + 1;
                 }),
                 IconStatus::kDamaged}),
    [](const auto& info) { return std::string(info.param.name); });

// An icon said to start inside the record would hand the record's own bytes
// to the image loader.
TEST(PackageIconPlace, InsideTheRecordIsDamaged) {
  TestPackage package = PackageWith(Placement{});
  TSfxSettings settings = testing::TestSettings();
  SettingsExtension extension;
  extension.icon_offset = package.RecordOffset() + layout::kSettingsSize - 1;
  extension.icon_length = 1;
  WriteSettingsExtension(settings, extension);
  package.record = testing::RecordBytes(settings);
  Sha256(reinterpret_cast<const uint8_t*>(package.record.data()) + layout::kSettingsSize - 1, 1,
         extension.icon_sha256.data());
  WriteSettingsExtension(settings, extension);
  package.record = testing::RecordBytes(settings);
  MemoryFile source(package.Bytes());
  PackageContents contents;
  ASSERT_EQ(ReadPackage(source, &contents), PackageStatus::kOk);
  std::string png;
  EXPECT_EQ(ReadPackageIcon(source, contents, &png), IconStatus::kDamaged);
}

}  // namespace
}  // namespace tavro
