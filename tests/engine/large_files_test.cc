// Large decoded files go to disk a chunk behind the plug-in. A run must not
// show it: a write that fails anywhere in such a file is one fault, the file
// is not placed and the run stops there, as after a write that fails at
// once; a stop in the middle leaves nothing of the file.
#include <unistd.h>

#include "fileio/write_behind.h"
#include "plugin/interfaces.h"
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

constexpr size_t kChunk = TWriteBehind::kChunk;
constexpr size_t kPage = 4096;

// The names in a tree: a large file's bytes make an unreadable message.
std::vector<std::string> Names(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Tree(root)) names.push_back(name);
  return names;
}

// A destination that holds diskBytes: a.bin (100,000 bytes, 25 pages) comes
// first, then big.bin, which does not fit, then c.bin, which would.
struct FullDiskCase {
  const char* name;
  size_t bigSize;
  size_t diskBytes;
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDiskTest : public TmpfsDestination<EngineTest>, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskTest, AFileThatDoesNotFitIsOneFaultAndTheRunStopsThere) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const FullDiskCase& c = GetParam();
  const fs::path source = work_ / "source";
  const std::string first = NoiseBytes(100000, 1);
  WriteFile(source / "a.bin", first);
  WriteFile(source / "big.bin", NoiseBytes(c.bigSize, 2));
  WriteFile(source / "c.bin", NoiseBytes(100000, 3));
  const fs::path archive = Make7z(source, "full.7z", "-mx1");
  const fs::path out = root_ / "out";
  ASSERT_TRUE(MountDestination(std::to_string(c.diskBytes)));

  Prepare(archive, out);
  EXPECT_NE(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 1);
  const std::vector<TExtractFault> faults = engine_.Faults.All();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Kind, TFaultKind::kWrite);
  EXPECT_EQ(U8(faults[0].File), (out / "big.bin").string());
  EXPECT_EQ(faults[0].Cause, "No space left on device");
  // Nothing of big.bin, hidden or not, and nothing after it.
  EXPECT_EQ(Names(out), std::vector<std::string>{"a.bin"});
  EXPECT_EQ(ReadFileBytes(out / "a.bin"), first);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskTest,
    ::testing::Values(
        // Written behind; the fault is found by a later write.
        FullDiskCase{"FillsInTheSecondChunk", 6 * kChunk, 25 * kPage + kChunk + kChunk / 2},
        // Written behind; the fault is found by the file's last write, which waits for it.
        FullDiskCase{"FillsInTheLastChunk", 5 * kChunk + 200000, 25 * kPage + 5 * kChunk + 20 * kPage},
        // Too small to be written behind.
        FullDiskCase{"FillsAFileWrittenAtOnce", 3 * kChunk, 25 * kPage + kChunk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, AStopInTheMiddleOfALargeFileLeavesNothingOfIt) {
  const fs::path source = work_ / "source";
  const std::string first = "before the large file";
  WriteFile(source / "a.txt", first);
  // Poorly compressible: the plug-in reads the archive as it goes, and sees the stop.
  WriteFile(source / "big.bin", NoiseBytes(32 * kChunk, 4));
  const fs::path archive = Make7z(source, "stop.7z", "-mx1");
  const fs::path out = root_ / "out";
  Prepare(archive, out);
  engine_.OnProgress = [](TSevenZip*, uint8_t, uint8_t total, bool& cancel) {
    if (total >= 30) cancel = true;
  };
  EXPECT_EQ(Run(), E_ABORT);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(Names(out), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ReadFileBytes(out / "a.txt"), first);
}

}  // namespace
}  // namespace tavro::testing
