// Item names beyond ASCII and paths beyond the old 260-character limit, each
// extracted as 7z x extracts them.
#include "tests/engine/engine_test_support.h"

namespace tavro::testing {
namespace {

fs::path Utf8Path(const char8_t* text) { return fs::path(std::u8string(text)); }

struct NameCase {
  const char* name;
  std::vector<const char8_t*> files;  // relative paths, '/' between levels
};

const NameCase kNameCases[] = {
    {"Accents", {u8"caf\u00e9/na\u00efve r\u00e9sum\u00e9.txt"}},
    {"Cyrillic", {u8"\u043f\u0430\u043f\u043a\u0430/\u0444\u0430\u0439\u043b.txt"}},
    {"Japanese", {u8"\u65e5\u672c\u8a9e/\u30c6\u30b9\u30c8.txt"}},
    {"Hebrew", {u8"\u05e7\u05d5\u05d1\u05e5.txt"}},
    {"Emoji", {u8"\U0001F600/\U0001F680 launch \U0001F30D.txt", u8"plain.txt"}},
};

class NameTest : public EngineTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, ExtractsWhat7zExtracts) {
  const fs::path source = work_ / "source";
  for (const char8_t* file : GetParam().files) WriteFile(source / Utf8Path(file), "bytes of the item");
  const fs::path archive = Make7z(source, "names.7z");
  const fs::path destination = root_ / "out";
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  const auto tree = Tree(destination);
  EXPECT_EQ(tree, Tree(Extract7z(archive)));
  for (const char8_t* file : GetParam().files)
    EXPECT_TRUE(fs::is_regular_file(destination / Utf8Path(file))) << reinterpret_cast<const char*>(file);
}

INSTANTIATE_TEST_SUITE_P(Names, NameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, PathLongerThanTwoHundredSixtyCharactersIsExtracted) {
  // Five folders of 60 characters and a file of 50: the full destination
  // path is well over 300 characters wherever the test folder lies.
  fs::path relative;
  for (char level = 'a'; level < 'f'; ++level) relative /= std::string(60, level);
  relative /= std::string(46, 'z') + ".txt";
  const fs::path source = work_ / "source";
  WriteFile(source / relative, "deep");
  const fs::path archive = Make7z(source, "deep.7z");
  const fs::path destination = root_ / "out";
  Prepare(archive, destination);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(engine_.ErrorCount, 0);
  EXPECT_GT((destination / relative).native().size(), 300u);
  EXPECT_EQ(ReadFileBytes(destination / relative), "deep");
  EXPECT_EQ(Tree(destination), Tree(Extract7z(archive)));
}

}  // namespace
}  // namespace tavro::testing
