// The settings record's extension block as the packer writes it and every
// reader takes it: absent, present (of this version or a later, longer one)
// or damaged, from the bytes of the record's reserved room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/settings_extension.h"

namespace tavro {
namespace {

// Checks the optional extension block in the reserved bytes of a settings record, from both ends.
// One test writes a block through a whole TSfxSettings and pins its bytes by position; the others
// read blocks back. For the parameterised reads the raw bytes are built in layers: Room lays down
// header and digest, Flagged adds the flag word, WithIcon adds the icon fields, and ReadBlock
// hands the result to the reader with a chosen size. Digest gives bytes that count up from
// `first`, so a shifted or swapped digest shows at once.
std::array<uint8_t, kSha256Size> Digest(uint8_t first) {
  std::array<uint8_t, kSha256Size> digest;
  for (size_t k = 0; k < digest.size(); ++k) digest[k] = uint8_t(first + k);
  return digest;
}

// The fields set before the write stand for the rest of the record and must come through
// unchanged. The version is left alone in `written`, yet 3 is expected on reading.
TEST(SettingsExtension, WrittenBlockReadsBackAndLeavesTheOtherFieldsAlone) {
  TSfxSettings settings;
  settings.SetValidMagic();
  settings.SetByte(layout::kHideOverwriteChoice, 1);
  settings.SetByte(layout::kAutoExtract, 1);
  settings.SetInt32(layout::kShowFinishView, 1);
  SettingsExtension written;
  written.image_sha256 = Digest(7);
  written.flags = layout::kExtensionUtf8Texts;
  // No two bytes of the offset and the length are alike, so a wrong byte order or a field taken
  // from its neighbour's place changes the value.
  written.icon_offset = 0x0102030405060708ull;
  written.icon_length = 0x0A0B0C0D;
  written.icon_sha256 = Digest(90);
  WriteSettingsExtension(settings, written);

  SettingsExtension read;
  ASSERT_EQ(ReadSettingsExtension(settings, &read), ExtensionStatus::kPresent);
  EXPECT_EQ(read.version, 3);
  EXPECT_EQ(read.image_sha256, Digest(7));
  EXPECT_TRUE(read.Utf8Texts());
  EXPECT_EQ(read.icon_offset, 0x0102030405060708ull);
  EXPECT_EQ(read.icon_length, 0x0A0B0C0Du);
  EXPECT_EQ(read.icon_sha256, Digest(90));
  EXPECT_TRUE(SettingsTextsAreUtf8(settings));
  EXPECT_EQ(settings.GetByte(layout::kHideOverwriteChoice), 1);
  EXPECT_EQ(settings.GetByte(layout::kAutoExtract), 1);
  EXPECT_EQ(settings.ShowFinishView(), 1);
  const auto& bytes = settings.Bytes();
  // The block begins at byte 721 with four bytes of magic, the version 3 and the length 0x56, that
  // is 86. The explicit string sizes here and below keep zero bytes from ending the expected text
  // early.
  EXPECT_EQ(std::string(bytes.begin() + 721, bytes.begin() + 727), std::string("TvXb\x03\x56", 6));
  // 759 is 721 + 38: the six header bytes and the 32 of the digest come before the flag word.
  EXPECT_EQ(std::string(bytes.begin() + 759, bytes.begin() + 763), std::string("\x01\0\0\0", 4)) << "little-endian";
  EXPECT_EQ(std::string(bytes.begin() + 763, bytes.begin() + 775),
            std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x0d\x0c\x0b\x0a", 12))
      << "the icon's offset, then its length, little-endian";
  EXPECT_EQ(bytes[775], 90);
  // The block ends at 721 + 86 = 807 and its room at 823; the 16 bytes between must stay zero.
  for (uint32_t k = 721 + 86; k < 823; ++k) EXPECT_EQ(bytes[k], 0) << k;
}

TEST(SettingsExtension, OnlyABlockThatSaysSoMakesTheTextsUtf8) {
  TSfxSettings settings;
  settings.SetValidMagic();
  EXPECT_FALSE(SettingsTextsAreUtf8(settings)) << "no block";
  WriteSettingsExtension(settings, SettingsExtension());
  EXPECT_FALSE(SettingsTextsAreUtf8(settings)) << "a block without the flag";
  // A damaged block that happens to have the bit where the flags would be.
  settings.SetByte(layout::kExtensionAt + layout::kExtensionFlagsAt, 1);
  // One more than the 102 bytes between 721 and 823, so the length cannot be true and the flag set
  // just above must not count.
  settings.SetByte(layout::kExtensionAt + layout::kExtensionLengthAt, 103);
  EXPECT_FALSE(SettingsTextsAreUtf8(settings)) << "a damaged block";
}

// The room as a test gives it: the header, the digest from byte 6, and
// anything after.
std::vector<uint8_t> Room(const std::string& header, size_t extra = 0, uint8_t extra_byte = 0) {
  // The header must be six bytes, as the digest is copied over whatever lies from byte 6 on. At
  // most 64 extra bytes fit: 38 + 64 = 102.
  std::vector<uint8_t> room(layout::kExtensionRoom, 0);
  std::copy(header.begin(), header.end(), room.begin());
  const auto digest = Digest(40);
  std::copy(digest.begin(), digest.end(), room.begin() + 6);
  std::fill_n(room.begin() + 38, extra, extra_byte);
  return room;
}

// A block of version 2 on with `flags` in its word.
std::vector<uint8_t> Flagged(const std::string& header, uint32_t flags) {
  std::vector<uint8_t> room = Room(header);
  // Lowest byte first: 0x80000001 is stored as 01 00 00 80.
  for (int k = 0; k < 4; ++k) room[38 + k] = uint8_t(flags >> (8 * k));
  return room;
}

// The length stands before the offset here, unlike in the block: a case ending in 3, 1, 5000,
// 0x1234 expects version 3, flags 1 and 5000 bytes at 0x1234. Fields left out are expected to read
// as zero.
struct ReadCase {
  const char* name;
  std::vector<uint8_t> room;
  size_t size;  // bytes given of the room
  ExtensionStatus status;
  uint8_t version;
  uint32_t flags = 0;
  uint32_t icon_length = 0;
  uint64_t icon_offset = 0;
};

// A block of version 3 on whose icon lies at 0x1234 for `length` bytes.
std::vector<uint8_t> WithIcon(const std::string& header, uint32_t length) {
  // The offset takes bytes 42 to 49, the length 50 to 53 (5000 is 0x1388, stored as 88 13 00 00)
  // and the icon's digest 54 to 85, which makes 86 bytes in all.
  std::vector<uint8_t> room = Flagged(header, 1);
  room[42] = 0x34;
  room[43] = 0x12;
  for (int k = 0; k < 4; ++k) room[50 + k] = uint8_t(length >> (8 * k));
  std::fill_n(room.begin() + 54, 32, 0x77);
  return room;
}

class ReadBlock : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadBlock, TellsWhatTheRoomHolds) {
  const ReadCase& c = GetParam();
  SettingsExtension read;
  // The reader is told c.size, not the vector's size, so a cut-short block still has its remaining
  // bytes in memory and reading past the size would not go unnoticed as a crash but as a wrong
  // status.
  ASSERT_EQ(ReadSettingsExtension(c.room.data(), c.size, &read), c.status);
  if (c.status == ExtensionStatus::kPresent) {
    EXPECT_EQ(read.version, c.version);
    EXPECT_EQ(read.image_sha256, Digest(40));
    EXPECT_EQ(read.flags, c.flags);
    EXPECT_EQ(read.icon_length, c.icon_length);
    EXPECT_EQ(read.icon_offset, c.icon_offset);
  } else {
    EXPECT_EQ(read.image_sha256, SettingsExtension().image_sha256) << "nothing of a block that is not one";
  }
}

// A field counts when the version has it and the length covers it: 38 bytes reach the end of the
// digest, 42 the flags, 86 the icon. So version 2 with length 0x56 has flags but no icon, and
// version 3 with length 0x2a likewise. A length of 37 or 103, or one beyond the size given (42 in
// 41 bytes), makes the block damaged.
INSTANTIATE_TEST_SUITE_P(
    SettingsExtension, ReadBlock,
    ::testing::Values(
        ReadCase{"ZeroBytes", std::vector<uint8_t>(102, 0), 102, ExtensionStatus::kAbsent, 0},
        ReadCase{"OtherBytesWithoutTheMagic", Room("TvXc\x01\x26"), 102, ExtensionStatus::kAbsent, 0},
        ReadCase{"MagicInAnotherCase", Room("tvxb\x01\x26"), 102, ExtensionStatus::kAbsent, 0},
        ReadCase{"VersionOne", Room(std::string("TvXb\x01\x26", 6)), 102, ExtensionStatus::kPresent, 1},
        // A later version: longer, its own fields behind the digest.
        ReadCase{"LaterVersionLonger", Room(std::string("TvXb\x04\x66", 6), 64, 0xEE), 102,
                 ExtensionStatus::kPresent, 4, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEEEEEEEEEEull},
        ReadCase{"VersionTwoUtf8", Flagged(std::string("TvXb\x02\x2a", 6), 1), 102, ExtensionStatus::kPresent, 2, 1},
        ReadCase{"VersionTwoNoFlags", Flagged(std::string("TvXb\x02\x2a", 6), 0), 102, ExtensionStatus::kPresent, 2,
                 0},
        ReadCase{"VersionTwoFlagsInTheirOrder", Flagged(std::string("TvXb\x02\x2a", 6), 0x80000001), 102,
                 ExtensionStatus::kPresent, 2, 0x80000001},
        // What lies behind a shorter block is no field of it.
        ReadCase{"VersionOneHasNoFlags", Flagged(std::string("TvXb\x01\x26", 6), 1), 102, ExtensionStatus::kPresent, 1,
                 0},
        ReadCase{"VersionTwoTooShortForTheFlags", Flagged(std::string("TvXb\x02\x29", 6), 1), 102,
                 ExtensionStatus::kPresent, 2, 0},
        ReadCase{"VersionTwoCutShortBeforeItsFlags", Flagged(std::string("TvXb\x02\x2a", 6), 1), 41,
                 ExtensionStatus::kDamaged, 0},
        ReadCase{"VersionThreeIcon", WithIcon(std::string("TvXb\x03\x56", 6), 5000), 102,
                 ExtensionStatus::kPresent, 3, 1, 5000, 0x1234},
        ReadCase{"VersionThreeNoIcon", WithIcon(std::string("TvXb\x03\x56", 6), 0), 102,
                 ExtensionStatus::kPresent, 3, 1, 0, 0x1234},
        // A version 3 block as short as version 2's has no icon, whatever
        // bytes lie behind it.
        ReadCase{"VersionThreeTooShortForTheIcon", WithIcon(std::string("TvXb\x03\x2a", 6), 5000), 102,
                 ExtensionStatus::kPresent, 3, 1, 0},
        ReadCase{"VersionTwoHasNoIcon", WithIcon(std::string("TvXb\x02\x56", 6), 5000), 102,
                 ExtensionStatus::kPresent, 2, 1, 0},
        ReadCase{"VersionThreeCutShortInItsIcon", WithIcon(std::string("TvXb\x03\x56", 6), 5000), 85,
                 ExtensionStatus::kDamaged, 0},
        ReadCase{"VersionZero", Room(std::string("TvXb\x00\x26", 6)), 102, ExtensionStatus::kDamaged, 0},
        ReadCase{"ShorterThanTheDigest", Room(std::string("TvXb\x01\x25", 6)), 102, ExtensionStatus::kDamaged, 0},
        ReadCase{"LongerThanTheRoom", Room(std::string("TvXb\x01\x67", 6)), 102, ExtensionStatus::kDamaged, 0},
        ReadCase{"CutShortBeforeItsLength", Room(std::string("TvXb\x01\x26", 6)), 37, ExtensionStatus::kDamaged, 0},
        ReadCase{"CutShortInItsHeader", Room(std::string("TvXb\x01\x26", 6)), 5, ExtensionStatus::kDamaged, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro
