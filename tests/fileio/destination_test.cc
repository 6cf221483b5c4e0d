#include "fileio/destination.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/utf.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

TEST(LinkTargetStaysInsideTest, Table) {
  const struct {
    const char16_t* folder;
    const char16_t* target;
    bool inside;
  } cases[] = {
      {u"", u"a.txt", true},
      {u"", u".", true},
      {u"", u"./sub/x", true},
      {u"", u"..", false},
      {u"", u"../x", false},
      {u"sub/", u"../x", true},
      {u"sub/./", u"../../x", false},
      {u"a/b/", u"../../x", true},
      {u"a/b/", u"../../../x", false},
      // A name before ".." may be a link leading anywhere.
      {u"", u"sub/../x", false},
      {u"a/", u"x/..", false},
      {u"", u"/etc/passwd", false},
      {u"", u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target, c.target + std::char_traits<char16_t>::length(c.target)));
    EXPECT_EQ(LinkTargetStaysInside(c.folder, c.target), c.inside);
  }
}

// Names in folders the destination made hold nothing until the run puts
// something there; elsewhere only a look can tell.
TEST(DestinationTest, ANameIsFreeOnlyInFoldersItMadeAndUntilTaken) {
  testing::TempFolder folder;
  const fs::path root = folder.path();
  struct Step {
    const char16_t* folder;
    const char16_t* name;
    bool free;
  };
  const struct {
    bool rootMade;
    std::vector<Step> steps;
  } cases[] = {
      {false, {{u"", u"a", false}, {u"old", u"a", false}, {u"new", u"a", true}, {u"new/deeper", u"b", true}}},
      {true, {{u"", u"a", true}, {u"", u"a", false}, {u"new", u"a", true}}},
      // A taken name stays taken when the folder is named another way or
      // reached again after another one.
      {false, {{u"new", u"a", true}, {u"new", u"a", false}, {u"./new", u"a", false}, {u"other", u"a", true},
               {u"new", u"a", false}, {u"new", u"b", true}}},
      // A folder the destination made is no free name in its parent.
      {false, {{u"new/sub", u"x", true}, {u"new", u"sub", false}, {u"new", u"subx", true}}},
  };
  int run = 0;
  for (const auto& c : cases) {
    const fs::path base = root / ("run" + std::to_string(run++));
    fs::create_directories(base / "old");
    TDestination destination;
    ASSERT_TRUE(destination.Open(utf::Utf8ToUtf16(base.string()), c.rootMade));
    for (const Step& step : c.steps) {
      SCOPED_TRACE(utf::Utf16ToUtf8(step.folder) + " / " + utf::Utf16ToUtf8(step.name));
      FolderHandle handle = kNoFolderHandle;
      ASSERT_TRUE(destination.Folder(step.folder, true, &handle));
      EXPECT_EQ(destination.TakeName(step.name), step.free);
    }
  }
}

}  // namespace
}  // namespace tavro
