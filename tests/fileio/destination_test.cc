#include "fileio/destination.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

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

}  // namespace
}  // namespace tavro
