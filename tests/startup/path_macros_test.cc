/*
 * Checks how macros in a target path are expanded, and how the folders made for %temp-unique% are
 * created and cleaned up. The fixture installs FolderEnv as the default environment, so folder
 * values, and random values where a test scripts them, come from the test; Expand then runs
 * ExpandPathMacros on the shared run_, whose TempPath supplies %temp%.
 */
#include "startup/path_macros.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <regex>
#include <set>

#include "platform/env.h"
#include "startup/random.h"
#include "startup/sfx_run.h"
#include "tests/support/process.h"
#include "tests/support/scripted_random.h"

namespace tavro {
namespace {

// Known folders chosen by the test, so that each macro's value is distinct.
class FolderEnv : public EnvWrapper {
 public:
  // Runs while the fixture is constructed, before SetUp installs env_, so the wrapped environment
  // is not this object itself.
  FolderEnv() : EnvWrapper(Env::Default()) {}
  std::string KnownFolder(const std::string& macro) override {
    // Counted before the lookup, so a request for an unknown macro shows up too.
    ++asked[macro];
    auto it = folders.find(macro);
    return it == folders.end() ? std::string() : it->second;
  }
  std::map<std::string, std::string> folders = {
      {"%win%", "/WIN"},     {"%winsys%", "/WINSYS"},   {"%PROG%", "/opt"}, {"%prog%", "/opt"},
      {"%DOCS%", "/h/Docs"}, {"%DESKTOP%", "/h/Desk"}, {"%FONTS%", "/h/fonts"},
  };
  bool RandomBytes(void* buffer, size_t size) override {
    // Scripted values come first; when none is delivered, the wrapped environment supplies the
    // bytes.
    return testing::NextScriptedRandom(random_values, buffer, size) || target()->RandomBytes(buffer, size);
  }
  std::map<std::string, int> asked;
  std::deque<uint64_t> random_values;
};

class PathMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Env::SetDefault(&env_);
    run_.TempPath = u"/tmp/";
    SeedRandom(1);
  }
  // The default must be reset before env_ is destroyed with the fixture, or it would point to a
  // dead object.
  void TearDown() override { Env::SetDefault(nullptr); }
  std::string Expand(const std::string& text) { return ExpandPathMacros(run_, text); }

  FolderEnv env_;
  SfxRun run_;
};

TEST_F(PathMacrosTest, ExpandsEachMacroExactly) {
  // Spelling is matched by exact case, and separators are not merged: TempPath ends in "/", so
  // "%temp%/Setup" keeps two. The NUL case gives explicit lengths because a plain literal would
  // stop at the first NUL; 6 + 3 bytes become 7 + 3.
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
  for (const auto& [in, out] : cases) EXPECT_EQ(Expand(in), out) << in;
}

TEST_F(PathMacrosTest, MissingFolderGivesEmptyText) {
  env_.folders.erase("%PROG%");
  EXPECT_EQ(Expand("%PROG%/App"), "/App");
  EXPECT_EQ(Expand("%win%/x"), "/WIN/x");
}

TEST_F(PathMacrosTest, ValuesThatNameMacrosAreExpandedInLaterPasses) {
  // %DOCS% becomes "%DESKTOP%/Docs" and only then "/h/Desk/Docs", so a single pass over the text
  // would not be enough.
  env_.folders["%DOCS%"] = "%DESKTOP%/Docs";
  env_.folders["%FONTS%"] = "%temp%fonts";
  EXPECT_EQ(Expand("%DOCS%|%FONTS%"), "/h/Desk/Docs|/tmp/fonts");
}

TEST_F(PathMacrosTest, ValueThatBringsItsMacroBackEnds) {
  env_.folders["%DOCS%"] = "%DOCS%";  // same length each pass
  EXPECT_EQ(Expand("%DOCS%/x"), "%DOCS%/x");
  // Each replacement adds the 6 bytes of "/long/", so expansion must stop by itself; the result
  // may not exceed 1 MiB and still holds the macro.
  env_.folders["%DOCS%"] = "/long/%DOCS%";  // grows each pass
  const std::string grown = Expand("%DOCS%");
  EXPECT_NE(grown.find("%DOCS%"), std::string::npos);
  EXPECT_LE(grown.size(), size_t(1) << 20);
  run_.TempPath = u"/tmp/%temp%/";  // TMPDIR comes from the user's environment
  // 17 characters are three times "/tmp/" plus "/t" of a fourth, so at least four replacements
  // must have happened.
  EXPECT_EQ(Expand("%temp%").substr(0, 17), "/tmp//tmp//tmp//t");
}

#if !defined(_WIN32)
TEST_F(PathMacrosTest, TempUniqueIsANewPrivateFolderOfARandomName) {
  testing::TempFolder temp;
  const std::string temp_path = temp.path() + "/";
  run_.TempPath = std::u16string(temp_path.begin(), temp_path.end());
  // The double slash is expected: one comes from the end of TempPath, the other from the
  // expansion.
  const std::regex form(temp.path() + R"(//~SFX([0-9a-f]{16})/App)");
  std::set<std::string> seen;
  for (int k = 0; k < 20; ++k) {
    const std::string name = Expand("%temp-unique%/App");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, form)) << name;
    seen.insert(match[1].str());
    struct stat st;
    const std::string folder = name.substr(0, name.size() - 4);
    // lstat does not follow links, so a symlink to a folder would fail the S_ISDIR check below.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  EXPECT_EQ(seen.size(), 20u);

  // A name that is taken, by a folder or a link, is never used.
  const std::string taken = temp / ("~SFX" + testing::HexName(1));
  const std::string linked = temp / ("~SFX" + testing::HexName(2));
  ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0);
  ASSERT_EQ(::symlink(temp.path().c_str(), linked.c_str()), 0);
  // Values 1 and 2 lead to the two taken names, so the expansion has to move on to 3. The link
  // points to an existing folder, which must not make it acceptable.
  env_.random_values = {1, 2, 3};
  EXPECT_EQ(Expand("%temp-unique%"), temp.path() + "//~SFX" + testing::HexName(3));

  // Those still empty at the end are removed; one that holds a file stays.
  testing::WriteFileBytes(temp / ("~SFX" + testing::HexName(3)) + "/kept", "x");
  RemoveUnusedUniqueFolders(run_);
  // Folder 1 is empty as well but stays, since the test made it and not the expansion; the 20
  // folders from the loop are gone.
  EXPECT_EQ(temp.Entries(), (std::vector<std::string>{"~SFX" + testing::HexName(1), "~SFX" + testing::HexName(2),
                                                      "~SFX" + testing::HexName(3)}));
}

#endif

TEST_F(PathMacrosTest, AFolderWithoutMacrosAsksForNothing) {
  Expand("/plain/folder");
  EXPECT_TRUE(env_.asked.empty());
}

}  // namespace
}  // namespace tavro
