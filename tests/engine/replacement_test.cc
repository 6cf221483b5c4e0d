// A handler that asks for every existing file to be replaced, as overwrite
// mode does: a file marked read-only stays as it was and its item is
// skipped, without counting as a failure; the others are replaced whole.
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

TEST_F(EngineTest, AReadOnlyFileIsKeptWhenItsReplacementIsAsked) {
  const fs::path source = work_ / "source";
  const std::string deep = (fs::path("sub") / "deep.txt").string();
  for (const std::string name : {"locked.txt", "open.txt", "fresh.txt"}) WriteFile(source / name, "new " + name);
  WriteFile(source / deep, "new deep");
  // Large enough to go to disk where the plug-in delivers it, not through the writers.
  WriteFile(source / "big.bin", NoiseBytes(3 << 20, 9));
  const fs::path archive = Make7z(source, "kept.7z");
  const fs::path destination = root_ / "out";
  WriteFile(destination / "locked.txt", "old locked");
  WriteFile(destination / "open.txt", "old open");
  WriteFile(destination / deep, "old deep");
  WriteFile(destination / "big.bin", "old big");
  for (const std::string& name : {std::string("locked.txt"), deep, std::string("big.bin")})
    fs::permissions(destination / name, kReadOnly);

  std::vector<std::string> asked;
  engine_.OnBegin = [&](TSevenZip* sender, uint8_t mode, const std::u16string&, const std::u16string& path,
                        bool& proceed) {
    if (mode != 0 || !sender->BeginFileExists) return;
    asked.push_back(fs::path(U8(path)).filename().string());
    proceed = true;
  };
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_TRUE(engine_.Faults.All().empty());
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"big.bin", "deep.txt", "locked.txt", "open.txt"}));
  std::map<std::string, std::string> tree = Tree(destination);
  EXPECT_TRUE(tree["big.bin"] == "old big") << "big.bin was replaced";
  tree.erase("big.bin");
  // Nothing else either: no hidden copy of a skipped item is left.
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{"fresh.txt", "new fresh.txt"},
                                                      {"locked.txt", "old locked"},
                                                      {"open.txt", "new open.txt"},
                                                      {"sub", "<dir>"},
                                                      {deep, "old deep"}}));
  for (const std::string& name : {std::string("locked.txt"), deep, std::string("big.bin")}) {
    EXPECT_EQ(fs::status(destination / name).permissions() & fs::perms::owner_write, fs::perms::none) << name;
    fs::permissions(destination / name, fs::perms::owner_write, fs::perm_options::add);
  }
}

}  // namespace
}  // namespace tavro::testing
