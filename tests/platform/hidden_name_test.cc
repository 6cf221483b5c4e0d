// Hidden names tell their maker's process, and nothing but their exact form
// is taken for one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/hidden_name.h"

namespace tavro {
namespace {

TEST(HiddenName, NamesItsMakerAndDiffersFromCallToCall) {
  std::set<std::string> names;
  for (int k = 0; k < 100; ++k) {
    const std::string name = NextHiddenName(0x2b1c);
    uint32_t maker = 0;
    ASSERT_TRUE(ParseHiddenName(name, &maker)) << name;
    EXPECT_EQ(maker, 0x2b1cu);
    EXPECT_EQ(name.rfind(".~tavro00002b1c.", 0), 0u) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 100u);
  uint32_t maker = 0;
  ASSERT_TRUE(ParseHiddenName(NextHiddenName(0xffffffffu), &maker));
  EXPECT_EQ(maker, 0xffffffffu);
}

TEST(HiddenName, OnlyTheExactFormIsOne) {
  const char* not_ones[] = {
      ".~tavro00002b1c.0000000",    // a digit short
      ".~tavro00002b1c.000000001",  // a digit more
      ".~tavro00002B1C.00000001",   // upper case
      ".~tavro00002b1c-00000001",   // another separator
      ".~tavro00002b1c.0000000g",   // not a hexadecimal digit
      "~tavro00002b1c.000000011",   // not hidden
      ".~Tavro00002b1c.00000001",   // another prefix
      ".~tavro0000 b1c.00000001",
      "",
  };
  for (const char* name : not_ones) {
    uint32_t maker = 7;
    EXPECT_FALSE(ParseHiddenName(name, &maker)) << name;
    EXPECT_EQ(maker, 7u) << name;
  }
}

}  // namespace
}  // namespace tavro
