// A real Windows package run on the console it was started from: the three
// views as questions, the run, and the finish question, extracting what 7z
// extracts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/console_session_win32.h"
#include "tests/engine/engine_test_support.h"
#include "tests/support/process.h"
#include "tests/tools/win32/windows_package_support.h"

namespace tavro::testing {
namespace {

class ConsoleRunTest : public WindowsPackageFixture {};

TEST_F(ConsoleRunTest, TheThreeViewsOnTheConsole) {
  MakeSource();
  const fs::path package = work_ / "Setup.exe";
  const fs::path temp = work_ / "temp";
  fs::create_directories(temp);
  ASSERT_TRUE(PackWith(TAVRO_WINDOWS_STUB, package, "set.7z", "--from " + Quote(source_) + " --product Demo"));
  ConsoleSession console;
  // The display is there: /t asks on the console all the same.
  ASSERT_TRUE(console.Start(package, L"/t /d \"" + destination_.wstring() + L"\"", temp));
  ASSERT_TRUE(console.WaitFor("== Demo =="));
  ASSERT_TRUE(console.WaitFor("> " + destination_.string()));
  console.Press(VK_RETURN, L'\r');
  ASSERT_TRUE(console.WaitFor("(Enter: Overwrite)"));
  console.Press(VK_RETURN, L'\r');
  ASSERT_TRUE(console.WaitFor("[N]ext >"));
  console.Press(VK_RETURN, L'\r');
  ASSERT_TRUE(console.WaitFor("Preparing files"));
  // The progress line's last drawing, its bar full, and below it what the
  // run came to.
  ASSERT_TRUE(console.WaitFor("\n[##########"));
  ASSERT_TRUE(console.WaitFor("#]  100% completed  "));
  ASSERT_TRUE(console.WaitFor("\n4 files, "));
  ASSERT_TRUE(console.WaitFor("Files Are Ready"));
  ASSERT_TRUE(console.WaitFor("Open the specified folder?"));
  console.Type(L"n");
  EXPECT_EQ(console.Wait(), 0u) << console.Screen();
  // The progress line was drawn in place: its control sequences carried out.
  EXPECT_EQ(console.Screen().find("\x1b"), std::string::npos) << console.Screen();
  ExpectTree(destination_, Expected(work_ / "set.7z"));
  EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
}  // namespace tavro::testing
