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

}  // namespace
}  // namespace tavro
