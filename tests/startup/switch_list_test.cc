// The switch list the manual page is made from names exactly the switches
// ApplySwitches acts on, and every switch the usage message shows.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "startup/command_line.h"
#include "startup/switch_list.h"
#include "tests/startup/package_fixture.h"

namespace tavro {
namespace {

// Every argument that the list says is a switch: each spelling, and for one
// written with "/" also its "-" form.
std::set<std::string> DocumentedArguments() {
  std::set<std::string> arguments;
  for (const DocumentedSwitch& s : kDocumentedSwitches) {
    std::istringstream spellings(s.spellings);
    for (std::string spelling; spellings >> spelling;) {
      arguments.insert(spelling);
      if (spelling[0] == '/') arguments.insert("-" + spelling.substr(1));
    }
  }
  return arguments;
}

// True when `argument` followed by two plain arguments changes a record, asks
// something of the user interface or asks for the usage message. Two
// starting records, so that a switch setting a field to the value one of
// them already holds still shows in the other.
bool Acts(const std::string& argument) {
  for (uint8_t overwrite_mode : {0, 1}) {
    TSfxSettings start = testing::TestSettings();
    start.SetByte(layout::kOverwriteMode, overwrite_mode);
    start.SetText(layout::kDestinationFolder, "/stored");
    TSfxSettings settings = start;
    InterfaceSwitches ui;
    if (ApplySwitches({argument, "dir", "more"}, settings, &ui) != SwitchesResult::kContinue ||
        settings.Bytes() != start.Bytes() || ui.silent || ui.terminal || ui.mode != RunMode::kExtract ||
        ui.wait || ui.has_password) {
      return true;
    }
  }
  return false;
}

TEST(SwitchList, NamesTheSwitchesTheStubActsOn) {
  std::set<std::string> candidates = DocumentedArguments();
  for (int c = 0x21; c < 0x7f; ++c) {
    candidates.insert(std::string("/") + char(c));
    candidates.insert(std::string("-") + char(c));
  }
  for (const char* name : {"help", "version", "-help", "-version", "?"}) {
    candidates.insert(std::string("/") + name);
    candidates.insert(std::string("-") + name);
  }
  std::set<std::string> acting;
  for (const std::string& argument : candidates) {
    if (Acts(argument)) acting.insert(argument);
  }
  EXPECT_EQ(acting, DocumentedArguments());
}

TEST(SwitchList, HoldsEverySwitchOfTheUsageMessage) {
  const std::string usage = UsageMessage("Setup");
  std::set<std::string> shown;
  for (size_t at = usage.find('/'); at != std::string::npos; at = usage.find('/', at + 1)) {
    shown.insert(usage.substr(at, usage.find_first_of(" ]\r", at) - at));
  }
  const std::set<std::string> documented = DocumentedArguments();
  for (const std::string& s : shown) EXPECT_TRUE(documented.count(s)) << s;
  EXPECT_FALSE(shown.empty());
}

}  // namespace
}  // namespace tavro
