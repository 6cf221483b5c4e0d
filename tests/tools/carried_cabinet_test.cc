// The cabinet a Windows package carries its 7-Zip library in, against 7z,
// which reads cabinets with a decoder of its own: what the packer makes is
// one MSZIP cabinet holding just the library, and what the packer reads back
// it rejects when damaged.
#include "tools/pack/carried_cabinet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "package/package_layout.h"
#include "tests/support/process.h"

namespace tavro::pack {
namespace {

using testing::CommandOutput;
using testing::ReadFileBytes;
using testing::ShellQuoted;
using testing::TempFolder;
using testing::WriteFileBytes;

// Bytes like a program's: runs of text and noise, several MSZIP blocks long.
std::string LibraryLike(size_t size) {
  std::string bytes;
  uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    if (state >> 31) {
      bytes += "CreateObject GetHandlerProperty ";
    } else {
      for (int k = 0; k < 40; ++k) bytes += char(state >> (k % 24));
    }
  }
  bytes.resize(size);
  return bytes;
}

TEST(CarriedCabinet, HoldsJustTheLibraryAs7zReadsIt) {
  for (size_t size : {size_t(1), size_t(32768), size_t(32769), size_t(300000)}) {
    SCOPED_TRACE(size);
    const std::string library = LibraryLike(size);
    std::string error;
    auto cabinet = MakeCabinet(library, &error);
    ASSERT_TRUE(cabinet) << error;
    TempFolder folder;
    WriteFileBytes(folder / "carried.cab", *cabinet);
    const std::string listing = CommandOutput("7z l -slt " + ShellQuoted(folder / "carried.cab"));
    EXPECT_NE(listing.find("Type = Cab"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Method = MSZip"), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string("Path = ") + layout::kCarriedCabinetMember), std::string::npos) << listing;
    EXPECT_EQ(CommandOutput("7z x -so " + ShellQuoted(folder / "carried.cab") + " 2>/dev/null"), library);
    auto back = UnpackCabinet(*cabinet, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, library);
  }
}

TEST(CarriedCabinet, DamageIsNoticed) {
  const std::string library = LibraryLike(100000);
  std::string error;
  const std::string cabinet = *MakeCabinet(library, &error);
  struct Damage {
    const char* name;
    size_t at;
  };
  for (const Damage& damage : {Damage{"signature", 0}, Damage{"compressed data", cabinet.size() / 2},
                               Damage{"last compressed byte", cabinet.size() - 1}}) {
    SCOPED_TRACE(damage.name);
    std::string damaged = cabinet;
    damaged[damage.at] ^= 0x5A;
    auto back = UnpackCabinet(damaged, &error);
    // A cabinet that still unpacks gives other bytes, which the recorded
    // digest then refuses.
    EXPECT_TRUE(!back || *back != library);
  }
  EXPECT_FALSE(UnpackCabinet(cabinet.substr(0, cabinet.size() / 2), &error));
}

}  // namespace
}  // namespace tavro::pack
