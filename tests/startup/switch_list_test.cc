// The switch list the manual page is made from names exactly the switches
// ApplySwitches acts on, and every switch the usage message shows.

#include "startup/switch_list.h"

#include <gtest/gtest.h>

#include <set>

#include "startup/command_line.h"
#include "tests/startup/package_fixture.h"

namespace tavro {
namespace {

std::set<std::string> Documented() {
  std::set<std::string> names;
  for (const DocumentedSwitch& s : kDocumentedSwitches) names.insert(s.name);
  return names;
}

// True when "/name" followed by two plain arguments changes a record or asks
// for the usage message. Two starting records, so that a switch setting a
// field to the value one of them already holds still shows in the other.
bool Acts(const std::string& name) {
  for (uint8_t overwrite_mode : {0, 1}) {
    TSfxSettings start = testing::TestSettings();
    start.SetByte(layout::kOverwriteMode, overwrite_mode);
    start.SetText(layout::kDestinationFolder, "/stored");
    TSfxSettings settings = start;
    if (ApplySwitches({"/" + name, "dir", "more"}, settings) != SwitchesResult::kContinue ||
        settings.Bytes() != start.Bytes()) {
      return true;
    }
  }
  return false;
}

TEST(SwitchList, NamesTheSwitchesTheStubActsOn) {
  std::set<std::string> acting;
  for (int c = 0x21; c < 0x7f; ++c) {
    if (Acts(std::string(1, char(c)))) acting.insert(std::string(1, char(c)));
  }
  // Longer names: every documented one, and GNU-style spellings.
  for (const std::string& name : Documented()) {
    if (Acts(name)) acting.insert(name);
  }
  for (const char* name : {"help", "-help", "version", "-version"}) {
    if (Acts(name)) acting.insert(name);
  }
  EXPECT_EQ(acting, Documented());
}

TEST(SwitchList, HoldsEverySwitchOfTheUsageMessage) {
  const std::string usage = UsageMessage("Setup");
  std::set<std::string> shown;
  for (size_t at = usage.find('/'); at != std::string::npos; at = usage.find('/', at + 1)) {
    size_t end = usage.find_first_of(" ]\r", at);
    shown.insert(usage.substr(at + 1, end - at - 1));
  }
  const std::set<std::string> documented = Documented();
  for (const std::string& name : shown) EXPECT_TRUE(documented.count(name)) << "/" << name;
  EXPECT_FALSE(shown.empty());
}

}  // namespace
}  // namespace tavro
