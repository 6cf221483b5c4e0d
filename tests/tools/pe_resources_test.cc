// The resource tree writer and reader on a small PE made here: what is
// written reads back the same and in the loader's order, nothing outside
// the tree changes, a tree too large is refused, and a damaged tree is
// named, not followed. The disassembler's own reader agrees where it is
// installed.
#include "tools/pack/pe_resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace tavro::pack {
namespace {

constexpr size_t kHeaders = 0x200;
constexpr uint32_t kRsrcRva = 0x1000;
// Past the PE signature at 0x40, its 4 bytes plus the 20 of the file header, then the 224-byte
// optional header: 0x138. SmallPe writes 224 into the file header as well, so the two must change
// together.
constexpr size_t kSectionTable = 0x40 + 24 + 224;

// PE fields are little-endian, so the low byte goes first. The caller must pass an offset inside
// the string, since nothing here grows it.
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, uint16_t(v));
  Put16(b, at + 2, uint16_t(v >> 16));
}
uint32_t Get32(const std::string& b, size_t at) {
  // Each char passes through uint8_t because char may be signed: a byte of 0x80 would otherwise
  // widen to 0xFFFFFF80 and spoil the higher bytes.
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

// A PE32 of two sections: ".rsrc" of `room` bytes holding an empty tree,
// then ".after", whose bytes must survive any write.
std::string SmallPe(size_t room) {
  // Rounds the room up to the file alignment: 1000 gives 1511 / 512 = 2 blocks, so 1024 bytes. A
  // room of 1024 or 4096 stays as it is.
  const size_t raw = (room + 0x1FF) / 0x200 * 0x200;
  std::string pe(kHeaders + raw + 0x200, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  Put32(pe, 0x3C, 0x40);
  // The explicit length keeps the two NULs. From the bare literal only "PE" would replace the four
  // bytes, and everything behind would move up by two.
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(pe, 0x44, 0x14C);  // i386
  Put16(pe, 0x46, 2);      // sections
  Put16(pe, 0x54, 224);    // optional header size
  Put16(pe, 0x56, 0x102);
  const size_t opt = 0x58;
  Put16(pe, opt, 0x10B);
  Put32(pe, opt + 32, 0x1000);  // section alignment
  Put32(pe, opt + 36, 0x200);   // file alignment
  // One page for the headers, the resource section rounded up to whole pages, and one page for
  // ".after". A room of 4096 gives 0x3000, with ".after" at 0x2000.
  Put32(pe, opt + 56, 0x1000 + uint32_t((raw + 0xFFF) / 0x1000 * 0x1000) + 0x1000);
  Put32(pe, opt + 60, kHeaders);
  Put16(pe, opt + 68, 2);  // GUI
  // Sixteen data directories of 8 bytes follow at offset 96, which fills the optional header
  // exactly: 96 + 128 = 224.
  Put32(pe, opt + 92, 16);
  // Entry 2 is the resource directory: address first, size in the next four bytes. The size of 16
  // is a bare directory header, and the zeros already in the section make it one without entries.
  Put32(pe, opt + 96 + 2 * 8, kRsrcRva);
  Put32(pe, opt + 96 + 2 * 8 + 4, 16);
  const size_t s = kSectionTable;
  pe.replace(s, 5, ".rsrc");
  Put32(pe, s + 8, uint32_t(room));
  Put32(pe, s + 12, kRsrcRva);
  Put32(pe, s + 16, uint32_t(raw));
  Put32(pe, s + 20, kHeaders);
  Put32(pe, s + 36, 0x40000040);
  pe.replace(s + 40, 6, ".after");
  Put32(pe, s + 40 + 8, 0x200);
  Put32(pe, s + 40 + 12, kRsrcRva + uint32_t((raw + 0xFFF) / 0x1000 * 0x1000));
  Put32(pe, s + 40 + 16, 0x200);
  Put32(pe, s + 40 + 20, uint32_t(kHeaders + raw));
  // A running pattern rather than zeros, so that a zeroed or slightly shifted byte in ".after"
  // shows in the comparison.
  for (size_t k = kHeaders + raw; k < pe.size(); ++k) pe[k] = char('a' + k % 26);
  return pe;
}

Resource Make(ResourceKey type, ResourceKey name, uint16_t language, std::string data) {
  Resource r;
  r.type = std::move(type);
  r.name = std::move(name);
  r.language = language;
  r.data = std::move(data);
  return r;
}

struct RoundTripCase {
  const char* name;
  std::vector<Resource> written;
  std::vector<size_t> read_order;  // indices into written, in the order the tree holds them
};

// A key is either a number with an empty name, as here, or 0 with a name, as in {0, u"beta"}.
const ResourceKey kIcon{kTypeIcon, {}};
const ResourceKey kGroup{kTypeGroupIcon, {}};
const ResourceKey kVersion{kTypeVersion, {}};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReadsBackWhatWasWrittenInTheLoadersOrder) {
  const RoundTripCase& c = GetParam();
  const std::string before = SmallPe(4096);
  std::string pe = before;
  std::string error;
  ASSERT_TRUE(WriteResources(&pe, c.written, &error)) << error;
  ASSERT_EQ(pe.size(), before.size());
  // Only the tree and the directory entry's size change.
  EXPECT_EQ(pe.substr(0, 0x58 + 96 + 20), before.substr(0, 0x58 + 96 + 20));
  // Leaves out just the four bytes of the directory size. The tree's address lies before them and
  // must stay, and so must the checksum, which SmallPe leaves zero.
  EXPECT_EQ(pe.substr(0x58 + 96 + 24, kHeaders - (0x58 + 96 + 24)), before.substr(0x58 + 96 + 24, kHeaders - (0x58 + 96 + 24)));
  // ".after" starts here in the file only because 4096 is already a multiple of the file
  // alignment.
  EXPECT_EQ(pe.substr(kHeaders + 4096), before.substr(kHeaders + 4096));
  EXPECT_EQ(Get32(pe, 0x58 + 96 + 20), ResourceTreeSize(c.written));

  auto read = ReadResources(pe, &error);
  ASSERT_TRUE(read) << error;
  // Must stop the test on a mismatch, because the loop below indexes read_order by the position in
  // the result.
  ASSERT_EQ(read->size(), c.read_order.size());
  for (size_t k = 0; k < read->size(); ++k) {
    // In NumberedTypesSortedByNumber read_order starts with 2, so the first resource read must be
    // written[2], icon 1. Icon 2 follows, then the group (type 14) and the version (type 16).
    const Resource& want = c.written[c.read_order[k]];
    SCOPED_TRACE(k);
    EXPECT_EQ((*read)[k].type, want.type);
    EXPECT_EQ((*read)[k].name, want.name);
    EXPECT_EQ((*read)[k].language, want.language);
    EXPECT_EQ((*read)[k].data, want.data);
  }
}

const RoundTripCase kRoundTrips[] = {
    {"Nothing", {}, {}},
    {"OneVersion", {Make(kVersion, {1, {}}, 0x409, "version bytes")}, {0}},
    {"NumberedTypesSortedByNumber",
     {Make(kVersion, {1, {}}, 0x409, "v"), Make(kIcon, {2, {}}, 0x409, std::string(77, 'b')),
      Make(kIcon, {1, {}}, 0x409, std::string(1000, 'a')), Make(kGroup, {1, {}}, 0x409, "group")},
     {2, 1, 3, 0}},
    {"NamedBeforeNumberedAndNamesInCapitalOrder",
     {Make({10, {}}, {7, {}}, 0, "seven"), Make({10, {}}, {0, u"beta"}, 0, "b"), Make({10, {}}, {0, u"ALPHA"}, 0, "a"),
      Make({0, u"MYTYPE"}, {1, {}}, 0, "t")},
     {3, 2, 1, 0}},
    {"LanguagesOfOneName",
     {Make(kVersion, {1, {}}, 0x419, "ru"), Make(kVersion, {1, {}}, 0x407, "de"), Make(kVersion, {1, {}}, 0x409, "")},
     {1, 2, 0}},
};

INSTANTIATE_TEST_SUITE_P(Trees, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// The 1000 data bytes alone would fit. Three directories of 24 bytes and a data entry of 16 bring
// the tree to at least 1088, over the room of 1024.
TEST(WriteResources, RefusesATreeLargerThanTheSectionAndLeavesTheFile) {
  const std::string before = SmallPe(1024);
  std::string pe = before;
  std::string error;
  EXPECT_FALSE(WriteResources(&pe, {Make(kIcon, {1, {}}, 0x409, std::string(1000, 'x'))}, &error));
  EXPECT_NE(error.find("holds 1024"), std::string::npos) << error;
  EXPECT_EQ(pe, before);
  EXPECT_EQ(ResourceRoom(pe), 1024u);
}

TEST(WriteResources, KeepsANonZeroChecksumTrue) {
  std::string pe = SmallPe(1024);
  // Offset 64 of the optional header is the checksum. Any value but zero asks the writer to keep
  // it up to date, and 1 is plainly stale.
  Put32(pe, 0x58 + 64, 1);
  std::string error;
  ASSERT_TRUE(WriteResources(&pe, {Make(kVersion, {1, {}}, 0x409, "v")}, &error)) << error;
  EXPECT_EQ(Get32(pe, 0x58 + 64), PeChecksum(pe));
  // If the right sum happened to be 1, the check above would pass even with the field never
  // updated.
  EXPECT_NE(PeChecksum(pe), 1u);
}

struct DamageCase {
  const char* name;
  size_t at;  // in the section
  // Overwrites one little-endian field. In an entry, the high bit marks a name offset in the first
  // half and a subdirectory in the second, so 0x80000000 at 20 points the named type back to the
  // root. At 12, 0x7FFF0000 means no named entries and 32767 numbered ones, 262136 bytes in a
  // section of 4096.
  uint32_t value;
  const char* error;
};

class Damaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, IsNamedNotFollowed) {
  std::string pe = SmallPe(4096);
  std::string error;
  ASSERT_TRUE(WriteResources(&pe, {Make(kVersion, {1, {}}, 0x409, "v"), Make({0, u"NAMED"}, {1, {}}, 0, "n")},
                             &error));
  Put32(pe, kHeaders + GetParam().at, GetParam().value);
  EXPECT_FALSE(ReadResources(pe, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The tree written above: root (2 entries, the named type first) at 0, its
// entries at 16 and 24; the named type's directory at 32.
const DamageCase kDamage[] = {
    {"EntryCountPastTheSection", 12, 0x7FFF0000, "a directory outside the section"},
    {"SubdirectoryPastTheSection", 20, 0x80000000u | 0x00FFFFF0, "a directory outside the section"},
    {"DirectoryThatHoldsItself", 20, 0x80000000u, "not three levels deep"},
    {"NamePastTheSection", 16, 0x80000000u | 0x00FFFFF0, "a name outside the section"},
    {"LeafAtTheTypeLevel", 20, 0x100, "not three levels deep"},
};

INSTANTIATE_TEST_SUITE_P(Trees, Damaged, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadResources, DataOutsideEverySectionIsNamed) {
  std::string pe = SmallPe(4096);
  std::string error;
  // A single resource with numbered keys keeps each directory at one entry, which puts the data
  // entry at 72. Its first field is the data's address, and the one written below lies far past
  // the image's end at 0x3000.
  ASSERT_TRUE(WriteResources(&pe, {Make(kVersion, {1, {}}, 0x409, "v")}, &error));
  // root, type directory, name directory: three of 24 bytes; then the data entry.
  Put32(pe, kHeaders + 72, 0x00F00000);
  EXPECT_FALSE(ReadResources(pe, &error));
  EXPECT_NE(error.find("no section holds"), std::string::npos) << error;
}

TEST(ReadResources, RefusesWhatIsNoPe) {
  std::string error;
  // The text is 68 bytes, enough for the 64-byte DOS header. The header offset at 0x3C is then
  // read from the letters "der ", 0x20726564, far beyond the end.
  EXPECT_FALSE(ReadResources("MZ not a program at all, only text long enough for a DOS header ....", &error));
  EXPECT_NE(error.find("not a Windows program"), std::string::npos) << error;
}

// The disassembler's reader lists the same tree.
TEST(WriteResources, ObjdumpReadsTheTree) {
  if (std::system("command -v i686-w64-mingw32-objdump >/dev/null") != 0) GTEST_SKIP() << "no objdump for PE";
  std::string pe = SmallPe(4096);
  std::string error;
  ASSERT_TRUE(WriteResources(&pe, {Make(kIcon, {1, {}}, 0x409, std::string(300, 'i')), Make(kVersion, {1, {}}, 0x409, "v"),
                                   Make({10, {}}, {0, u"ROOM"}, 0, "r")},
                             &error));
  testing::TempFolder folder;
  const std::string path = folder.path() + "/small.exe";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // objdump opens the file.
  std::ofstream(path, std::ios::binary) << pe;
  const testing::ProcessResult dump = testing::RunProcess({"/bin/sh", "-c", "i686-w64-mingw32-objdump -p '" + path + "'"});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  // IDs 3, 10 and 16 are the types written above and 0x409 is the language. 0x12c is the icon's
  // 300 bytes.
  for (const char* line : {"Entry: ID: 0x000003", "Entry: ID: 0x00000a", "Entry: ID: 0x000010", "Entry: ID: 0x000409",
                           "len 4]: ROOM", "Size: 0x00012c"}) {
    EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
  }
  EXPECT_EQ(dump.out.find("Corrupt"), std::string::npos) << dump.out;
}

}  // namespace
}  // namespace tavro::pack
