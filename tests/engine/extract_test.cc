// Whole runs of the engine through the packed plug-in image, each checked
// against what 7z x makes of the same archive.
#include <sys/stat.h>

#include <functional>

#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

struct TreeCase {
  const char* name;
  std::function<void(const fs::path& source)> fill;
  const char* options;  // for 7z a
};

void Fill(const fs::path& source, const std::map<std::string, std::string>& files,
          const std::vector<std::string>& folders = {}) {
  for (const auto& [path, bytes] : files) WriteFile(source / path, bytes);
  for (const auto& folder : folders) fs::create_directories(source / folder);
}

const TreeCase kTreeCases[] = {
    {"SingleFile", [](const fs::path& s) { Fill(s, {{"hello.txt", "hello, world\n"}}); }, ""},
    {"EmptyFile", [](const fs::path& s) { Fill(s, {{"empty.bin", ""}}); }, ""},
    {"EmptyFolder", [](const fs::path& s) { Fill(s, {{"a.txt", "a"}}, {"nothing-here"}); }, ""},
    {"NestedFolders",
     [](const fs::path& s) {
       Fill(s, {{"top.txt", "top"}, {"d1/one.txt", "1"}, {"d1/d2/two.txt", NoiseBytes(5000, 2)},
                {"d1/d2/d3/three.bin", NoiseBytes(70000, 3)}},
            {"d1/empty"});
     },
     ""},
    {"NonSolidStored",
     [](const fs::path& s) { Fill(s, {{"x/a.bin", NoiseBytes(3000, 4)}, {"y/b.bin", NoiseBytes(4000, 5)}}); },
     "-mx0 -ms=off"},
};

class TreeTest : public EngineTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeTest, ExtractsWhat7zExtracts) {
  const fs::path source = work_ / "source";
  fs::create_directories(source);
  GetParam().fill(source);
  const fs::path archive = Make7z(source, "test.7z", GetParam().options);
  const fs::path destination = root_ / "out";
  fs::create_directories(destination);
  Prepare(archive, destination);

  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_EQ(engine_.LastResult, 0);
  EXPECT_TRUE(engine_.LastErrorText.empty());
  EXPECT_EQ(Tree(destination), Tree(Extract7z(archive)));
  // The run ends with 100/100, raised after the archive was closed.
  ASSERT_FALSE(ProgressEvents().empty());
  const Event& last = events_.back();
  EXPECT_EQ(last.kind, Event::kProgress);
  EXPECT_EQ(last.fileProgress, 100);
  EXPECT_EQ(last.totalProgress, 100);
  EXPECT_FALSE(last.engineOpen);
  EXPECT_FALSE(engine_.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Archives, TreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::testing
