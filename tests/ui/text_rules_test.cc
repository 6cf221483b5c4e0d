// The window's text rules: path shortening, thousands, run-command splitting.
#include "platform/env.h"
#include "tests/ui/ui_test_support.h"
#include "ui/szsfx.h"

namespace tavro::testing {
namespace {

// Stands in for a font's text measurer: one unit per UTF-16 code unit, so the widths below are
// plain character counts.
int Chars(const std::u16string& s) { return int(s.size()); }

// The full path is 27 units, so width 26 forces the first cut, to 25 units. At 10 even the folder
// mark goes, and at 3 the bare file name comes back although its 7 units don't fit.
TEST(ShortenPathToWidth, DropsFoldersFromTheLeftUntilItFits) {
  const std::u16string path = u"/Users/Me/Downloads/Package";
  // Each line appears only while the one before is too wide.
  const struct {
    int width;
    const char16_t* shown;
  } cases[] = {
      {27, u"/Users/Me/Downloads/Package"}, {26, u"/.../Me/Downloads/Package"}, {24, u"/.../Downloads/Package"},
      {21, u"/.../Package"},                {11, u".../Package"},              {10, u"Package"},
      {3, u"Package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(ShortenPathToWidth(path, Chars, c.width), c.shown);
  }
  // With no file name after the last slash, nothing is left once the folders are gone.
  EXPECT_EQ(ShortenPathToWidth(u"/a/b/", Chars, 0), u"");
  // The text is 22 units, one too many. The label before the first slash counts as part of the
  // first folder and goes with it.
  EXPECT_EQ(ShortenPathToWidth(u"Extracting:  /home/x/f", Chars, 21), u".../home/x/f");
}

// A leading "..." is replaced together with the folder after it, so marks never pile up. Only the
// exact "..." is a mark: ".cache" is cut like any other folder.
TEST(CutFirstFolder, OneFolderAtATime) {
  const struct {
    const char16_t* folder;
    const char16_t* after;
  } cases[] = {
      {u"/", u""},
      {u"/a/b/", u"/.../b/"},
      {u"/.../b/", u"/.../"},
      {u"a/b/", u".../b/"},
      {u".../b/", u".../"},
      {u".../", u""},
      {u"a/", u".../"},
      {u"/.config/app/", u"/.../app/"},
      {u"/.../.cache/app/", u"/.../app/"},
  };
  for (const auto& c : cases) {
    std::u16string folder = c.folder;
    // Edits its argument in place, hence the copy.
    CutFirstFolder(folder);
    EXPECT_EQ(folder, c.after) << U8(c.folder);
  }
}

TEST(GroupThousands, GroupsByThreeFromTheRight) {
  TestEnv env;
  // The separator is read through the default Env, so the rows can change it after this call.
  Env::SetDefault(&env);
  const struct {
    const char* separator;
    const char* digits;
    const char* grouped;
  } cases[] = {
      {",", "", ""},          {",", "7", "7"},
      {",", "999", "999"},    {",", "1000", "1,000"},
      {",", "1234567", "1,234,567"},
      {".", "5000000000", "5.000.000.000"},
      {"\xE2\x80\xAF", "1234567", "1\xE2\x80\xAF" "234\xE2\x80\xAF" "567"},  // a UTF-8 narrow blank
  };
  for (const auto& c : cases) {
    env.separator = c.separator;
    EXPECT_EQ(GroupThousands(c.digits), c.grouped) << c.digits;
  }
  // `env` dies with this test; the default must not outlive it.
  Env::SetDefault(nullptr);
}

// Quotes group blanks and are dropped, and blanks at the end of a quoted program name go too. A
// ";" has no shell meaning and stays in the word.
TEST(SplitRunCommand, ProgramAndParameters) {
  const struct {
    const char16_t* command;
    const char16_t* program;
    std::vector<std::u16string> parameters;
  } cases[] = {
      {u"Setup.exe", u"Setup.exe", {}},
      {u"Setup.exe       ", u"Setup.exe", {}},
      {u"Setup.exe one two", u"Setup.exe", {u"one", u"two"}},
      {u" one", u"one", {}},
      {u"\"My Setup.sh\" \"a b\" c", u"My Setup.sh", {u"a b", u"c"}},
      {u"\"Setup.exe  \"", u"Setup.exe", {}},
      {u"x;rm -rf y", u"x;rm", {u"-rf", u"y"}},
      {u"   ", u"", {}},
  };
  for (const auto& c : cases) {
    TRunCommand split = SplitRunCommand(c.command);
    EXPECT_EQ(split.Program, c.program) << U8(c.command);
    EXPECT_EQ(split.Parameters, c.parameters) << U8(c.command);
  }
}

}  // namespace
}  // namespace tavro::testing
