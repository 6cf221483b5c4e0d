// The roots of Windows paths: the part a folder walk starts after.
#include <gtest/gtest.h>

#include "platform/path.h"

namespace tavro {
namespace {

TEST(PathWin32, RootLength) {
  const struct {
    std::u16string path;
    size_t root;
  } cases[] = {
      {u"C:\\", 3},
      {u"C:\\Program Files\\Tavro", 3},
      {u"\\\\server\\share\\folder\\sub", 15},
      {u"\\\\server\\share\\", 15},
      {u"\\\\server\\share", 14},
      {u"\\\\server", 8},
      {u"folder\\sub", 0},
      {u"C:relative", 0},
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(path::RootLength(c.path), c.root) << std::string(c.path.begin(), c.path.end());
}

// Folders as Windows users type them become the form the file calls take,
// as GetFullPathNameW makes them.
TEST(PathWin32, TypedFolder) {
  const struct {
    std::u16string typed, folder;
  } cases[] = {
      {u"C:/fwd/sub", u"C:\\fwd\\sub"},
      {u"C:\\dots\\a\\..\\b", u"C:\\dots\\b"},
      {u"C:\\a\\.\\b\\", u"C:\\a\\b"},
      {u"C:\\..\\..\\up", u"C:\\up"},
      {u"C:\\sp. ", u"C:\\sp"},
      {u"C:\\sp. \\in", u"C:\\sp\\in"},
      {u"C:\\\\double\\\\", u"C:\\double"},
      {u"C:\\", u"C:\\"},
      {u"C:/", u"C:\\"},
      {u"\\\\server\\share\\x\\..\\y", u"\\\\server\\share\\y"},
      {u"\\\\?\\C:\\keep. ", u"\\\\?\\C:\\keep. "},
      {u"relative/x", u"relative\\x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(path::TypedFolder(c.typed), c.folder) << std::string(c.typed.begin(), c.typed.end());
}

}  // namespace
}  // namespace tavro
