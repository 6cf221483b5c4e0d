#include "startup/path_macros.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "platform/env.h"
#include "startup/random.h"
#include "startup/sfx_globals.h"

namespace tavro {
namespace {

// Known folders chosen by the test, so that each macro's value is distinct.
class FolderEnv : public EnvWrapper {
 public:
  FolderEnv() : EnvWrapper(Env::Default()) {}
  std::string KnownFolder(const std::string& macro) override {
    ++asked[macro];
    auto it = folders.find(macro);
    return it == folders.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> folders = {
      {"%win%", "/WIN"},     {"%winsys%", "/WINSYS"},   {"%PROG%", "/opt"}, {"%prog%", "/opt"},
      {"%DOCS%", "/h/Docs"}, {"%DESKTOP%", "/h/Desk"}, {"%FONTS%", "/h/fonts"},
  };
  std::map<std::string, int> asked;
};

class PathMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Env::SetDefault(&env_);
    TempPath = u"/tmp/";
    SeedRandom(1);
  }
  void TearDown() override { Env::SetDefault(nullptr); }
  FolderEnv env_;
};

TEST_F(PathMacrosTest, ExpandsEachMacroExactly) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"/srv/App", "/srv/App"},
      {"%temp%Setup", "/tmp/Setup"},
      {"%temp%/Setup", "/tmp//Setup"},
      {"%PROG%/A", "/opt/A"},
      {"%prog%/A", "/opt/A"},
      {"%Prog%/A", "%Prog%/A"},
      {"%TEMP%/%Temp%", "%TEMP%/%Temp%"},
      {"%winsys%", "/WINSYS"},        // not "%win%" followed by "sys%"
      {"%win%%winsys%", "/WIN/WINSYS"},
      {"%DOCS%/%DOCS%", "/h/Docs//h/Docs"},  // the second in the second pass
      {"%DESKTOP%/%FONTS%", "/h/Desk//h/fonts"},
      {"a%win", "a%win"},
      {std::string("%DOCS%\0\0\0", 9), std::string("/h/Docs\0\0\0", 10)},  // NUL bytes kept
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ExpandPathMacros(in), out) << in;
}

TEST_F(PathMacrosTest, MissingFolderGivesEmptyText) {
  env_.folders.erase("%PROG%");
  EXPECT_EQ(ExpandPathMacros("%PROG%/App"), "/App");
  EXPECT_EQ(ExpandPathMacros("%win%/x"), "/WIN/x");
}

TEST_F(PathMacrosTest, ValuesThatNameMacrosAreExpandedInLaterPasses) {
  env_.folders["%DOCS%"] = "%DESKTOP%/Docs";
  env_.folders["%FONTS%"] = "%temp%fonts";
  EXPECT_EQ(ExpandPathMacros("%DOCS%|%FONTS%"), "/h/Desk/Docs|/tmp/fonts");
}

TEST_F(PathMacrosTest, ValueThatBringsItsMacroBackEnds) {
  env_.folders["%DOCS%"] = "%DOCS%";  // same length each pass
  EXPECT_EQ(ExpandPathMacros("%DOCS%/x"), "%DOCS%/x");
  env_.folders["%DOCS%"] = "/long/%DOCS%";  // grows each pass
  const std::string grown = ExpandPathMacros("%DOCS%");
  EXPECT_NE(grown.find("%DOCS%"), std::string::npos);
  EXPECT_LE(grown.size(), size_t(1) << 20);
  TempPath = u"/tmp/%temp%/";  // TMPDIR comes from the user's environment
  EXPECT_EQ(ExpandPathMacros("%temp%").substr(0, 17), "/tmp//tmp//tmp//t");
}

TEST_F(PathMacrosTest, TempUniqueDrawsANumberAndACharacter) {
  const std::regex form(R"(/tmp//~SFX(\d{1,3})([a-z{|])/App)");
  std::set<std::string> seen;
  for (int k = 0; k < 400; ++k) {
    const std::string name = ExpandPathMacros("%temp-unique%/App");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, form)) << name;
    EXPECT_LE(std::stoi(match[1].str()), 999);
    seen.insert(match[2].str());
  }
  // 28 values: a to z, "{" and "|".
  EXPECT_EQ(seen.size(), 28u);
  // The same seed draws the same name.
  SeedRandom(5);
  const std::string first = ExpandPathMacros("%temp-unique%");
  SeedRandom(5);
  EXPECT_EQ(ExpandPathMacros("%temp-unique%"), first);
}

TEST_F(PathMacrosTest, AFolderWithoutMacrosAsksForNothing) {
  ExpandPathMacros("/plain/folder");
  EXPECT_TRUE(env_.asked.empty());
}

}  // namespace
}  // namespace tavro
