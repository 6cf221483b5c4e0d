// A stop amid a large item, as the engine reports it: the run ends with the
// plug-in's E_ABORT at the item's next write, the item is not placed, the
// file that stood at its name stays, and nothing counts as failed: a write
// that a stop refused is no write fault.
#include "plugin/interfaces.h"
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

struct StopCase {
  const char* name;
  std::string (*bytes)();
  const char* options;  // for 7z a
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// Megabytes from a few KB of archive, read before the first byte is
// written: only the writes can see the stop.
std::string Zeros() { return std::string(64u << 20, '\0'); }
// Below the size that is written behind.
std::string FewZeros() { return std::string((2u << 20) - 4096, '\0'); }

class StopTest : public EngineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, AStopAmidAnItemDropsItKeepsTheOldFileAndCountsNoFault) {
  const StopCase& c = GetParam();
  const fs::path source = work_ / "source";
  const std::string first = "before the large file";
  WriteFile(source / "a.txt", first);
  WriteFile(source / "big.bin", c.bytes());
  const fs::path archive = Make7z(source, "stop.7z", c.options);
  const fs::path out = root_ / "out";
  const std::string old = "the old big.bin";
  WriteFile(out / "big.bin", old);

  Prepare(archive, out);
  engine_.OnBegin = [](TSevenZip*, uint8_t, const std::u16string&, const std::u16string&, bool& proceed) {
    proceed = true;
  };
  engine_.OnProgress = [](TSevenZip*, uint8_t, uint8_t total, bool& cancel) {
    if (total >= 30) cancel = true;
  };
  EXPECT_EQ(Run(), E_ABORT);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_TRUE(engine_.Faults.All().empty());
  // Nothing of the new big.bin, hidden or not.
  EXPECT_EQ(Tree(out).size(), 2u);
  EXPECT_EQ(ReadFileBytes(out / "a.txt"), first);
  const std::string kept = ReadFileBytes(out / "big.bin");
  EXPECT_TRUE(kept == old) << "big.bin holds " << kept.size() << " bytes, not the old ones";
}

INSTANTIATE_TEST_SUITE_P(Cases, StopTest,
                         ::testing::Values(
                             // Decoded, and written behind the plug-in.
                             StopCase{"ZerosWrittenBehind", Zeros, "-mx1"},
                             StopCase{"ZerosWrittenStraight", FewZeros, "-mx1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
