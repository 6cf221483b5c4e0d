// Permission cases, which root would pass whatever the engine did: the
// extraction runs again in a child process as an ordinary user.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "fileio/file_io.h"
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kChildVariable = "TAVRO_ENGINE_CHILD_ROOT";

class OrdinaryUserTest : public EngineTest {
 protected:
  // In the child: the parent's scratch folder, already prepared.
  static const char* ChildRoot() { return std::getenv(kChildVariable); }
};

TEST_F(OrdinaryUserTest, ReadOnlyItemsAndAnUnwritableDestination) {
  if (const char* parentRoot = ChildRoot()) {
    const fs::path box = parentRoot;
    // A read-only item ends up read-only for its owner too.
    Prepare(box / "work" / "test.7z", box / "out");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(engine_.ErrorCount, 0);
    EXPECT_EQ(ReadFileBytes(box / "out" / "readonly.txt"), "keep me");
    TOutFile out;
    out.SetOpenExisting();
    EXPECT_FALSE(out.Open(U16(box / "out" / "readonly.txt")));
    EXPECT_TRUE(out.Open(U16(box / "out" / "writable.txt")));
    // A folder the user may not write to: every file fails and is counted.
    Prepare(box / "work" / "test.7z", box / "locked");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(engine_.ErrorCount, 2);
    EXPECT_TRUE(Tree(box / "locked").empty());
    // Made read-only before the second file: a file standing at its name
    // makes the engine wait for the handler, which locks the folder and asks
    // for a replacement; that fails for want of permission, and the old
    // file stays as it was.
    const fs::path midRun = box / "midrun";
    WriteFile(midRun / "writable.txt", "old");
    engine_.OnBegin = [&](TSevenZip* sender, uint8_t mode, const std::u16string&, const std::u16string&, bool& proceed) {
      if (mode != 0 || !sender->BeginFileExists) return;
      ::chmod(midRun.c_str(), 0555);
      proceed = true;
    };
    Prepare(box / "work" / "test.7z", midRun);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(engine_.ErrorCount, 1);
    const std::vector<TExtractFault> faults = engine_.Faults.All();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].Kind, TFaultKind::kWrite);
    EXPECT_EQ(faults[0].Cause, "Permission denied");
    EXPECT_EQ(Tree(midRun).size(), 2u);
    EXPECT_EQ(ReadFileBytes(midRun / "readonly.txt"), "keep me");
    EXPECT_EQ(ReadFileBytes(midRun / "writable.txt"), "old");
    return;
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the ordinary-user child";

  const fs::path source = work_ / "source";
  WriteFile(source / "readonly.txt", "keep me");
  WriteFile(source / "writable.txt", "change me");
  fs::permissions(source / "readonly.txt", fs::perms(0444));
  Make7z(source, "test.7z");
  fs::create_directories(root_ / "out");
  fs::create_directories(root_ / "locked");
  ASSERT_EQ(Shell("chown -R 65534:65534 " + Quote(root_)), 0);
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((root_ / "locked").c_str(), 0555), 0);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kChildVariable) + "=" + Quote(root_) + " setpriv --reuid=" +
                              std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
                              " --clear-groups " + Quote(self) +
                              " --gtest_filter=OrdinaryUserTest.ReadOnlyItemsAndAnUnwritableDestination";
  std::string output;
  EXPECT_EQ(Shell(command + " >" + Quote(root_ / "child.log") + " 2>&1"), 0) << ReadFileBytes(root_ / "child.log");
  EXPECT_NE(ReadFileBytes(root_ / "child.log").find("[  PASSED  ] 1 test"), std::string::npos);
}

// Small files go to disk on writer threads: in a folder the user may not
// write to, each of them fails on its own, counted and named in order, and
// the files around it are whole.
TEST_F(OrdinaryUserTest, SmallFilesInAnUnwritableFolderFailOneByOne) {
  constexpr int kPerFolder = 30;
  std::map<std::string, std::string> files;
  for (const char* folder : {"a", "b", "c"})
    for (int i = 0; i < kPerFolder; ++i)
      files[std::string(folder) + "/f" + std::to_string(100 + i)] = NoiseBytes(500 + 97 * i, i);
  if (const char* parentRoot = ChildRoot()) {
    const fs::path box = parentRoot;
    const fs::path out = box / "out";
    Prepare(box / "work" / "small.7z", out);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(engine_.ErrorCount, kPerFolder);
    const std::vector<TExtractFault> faults = engine_.Faults.All();
    ASSERT_EQ(faults.size(), static_cast<size_t>(kPerFolder));
    for (int i = 0; i < kPerFolder; ++i) {
      EXPECT_EQ(faults[i].Kind, TFaultKind::kWrite);
      EXPECT_EQ(faults[i].Cause, "Permission denied");
      EXPECT_EQ(U8(faults[i].File), (out / "b" / ("f" + std::to_string(100 + i))).string());
    }
    std::map<std::string, std::string> expected = {{"a", "<dir>"}, {"b", "<dir>"}, {"c", "<dir>"}};
    for (const auto& [name, bytes] : files)
      if (name[0] != 'b') expected[name] = bytes;
    EXPECT_EQ(Tree(out), expected);
    return;
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start the ordinary-user child";

  for (const auto& [name, bytes] : files) WriteFile(work_ / "source" / name, bytes);
  Make7z(work_ / "source", "small.7z");
  fs::create_directories(root_ / "out" / "b");
  ASSERT_EQ(Shell("chown -R 65534:65534 " + Quote(root_)), 0);
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((root_ / "out" / "b").c_str(), 0555), 0);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kChildVariable) + "=" + Quote(root_) + " setpriv --reuid=" +
                              std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
                              " --clear-groups " + Quote(self) +
                              " --gtest_filter=OrdinaryUserTest.SmallFilesInAnUnwritableFolderFailOneByOne";
  EXPECT_EQ(Shell(command + " >" + Quote(root_ / "child.log") + " 2>&1"), 0) << ReadFileBytes(root_ / "child.log");
  EXPECT_NE(ReadFileBytes(root_ / "child.log").find("[  PASSED  ] 1 test"), std::string::npos);
}

}  // namespace
}  // namespace tavro::testing
