// The packed stub started from a console as a person starts it there: no
// standard handles of its own, so it takes the console of the program that
// started it (this test) and asks its questions there. The test types into
// its console's input buffer and reads its screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "tests/app/console_session_win32.h"
#include "tests/app/stub_win32_support.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleSession;
using testing::TempFolder;

class ConsoleWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = fs::path(app_.path()) / "Setup.exe";
    testing::WritePackedStub(testing::TestPackage::Standard(), setup_);
    // Only its name is checked before the window; the run stops at the
    // plug-in, which this package does not really carry.
    testing::WriteFileBytes(fs::path(app_.path()) / "Test.7z", "archive");
  }

  TempFolder app_, temp_;
  fs::path setup_;
};

// (Ctrl-C typed there is the console's own event, which Wine does not make
// of a key written into the input buffer: see the stop request tests.)
TEST_F(ConsoleWin32Test, EscapeAtTheFolderCancels) {
  ConsoleSession console;
  // The display is there: /t asks on the console all the same.
  ASSERT_TRUE(console.Start(setup_, L"/t", temp_.path()));
  ASSERT_TRUE(console.WaitFor("== Test Product =="));
  ASSERT_TRUE(console.WaitFor("> /tmp/tavro-dest"));
  console.Press(VK_ESCAPE, 0x1b);
  EXPECT_EQ(console.Wait(), 2u) << console.Screen();
  EXPECT_EQ(temp_.Entries(), std::vector<std::string>()) << "the work folder is left";
}

TEST_F(ConsoleWin32Test, MessagesOfARunNobodyAnswersReachTheConsole) {
  fs::remove(fs::path(app_.path()) / "Test.7z");
  ConsoleSession console;
  ASSERT_TRUE(console.Start(setup_, L"/s", temp_.path()));
  EXPECT_EQ(console.Wait(), 1u);
  EXPECT_TRUE(console.WaitFor("Tavro: The file archive part of Test Product is missing."));
}

TEST_F(ConsoleWin32Test, TypedFolderIsTheDestination) {
  const fs::path folder = fs::path(app_.path()) / "typed here";
  ConsoleSession console;
  ASSERT_TRUE(console.Start(setup_, L"/t", temp_.path()));
  ASSERT_TRUE(console.WaitFor("> /tmp/tavro-dest"));
  // The line emptied, a wrong letter typed and taken back, then the folder.
  console.Press('U', 0x15, LEFT_CTRL_PRESSED);
  console.Type(L"x");
  console.Press(VK_BACK, 0x08);
  console.Type(folder.wstring());
  console.Press(VK_RETURN, L'\r');
  // The line as it stands after its redrawing: the control sequences were
  // carried out, not shown.
  ASSERT_TRUE(console.WaitFor("\n> " + folder.string() + "\n"));
  EXPECT_EQ(console.Screen().find("\x1b"), std::string::npos) << console.Screen();
  // The overwrite mode and the buttons (this package's texts are mostly
  // placeholders): Enter takes the proposed answer, then Next.
  ASSERT_TRUE(console.WaitFor("(1) {undefined} / (2) {undefined} / (3) {undefined}"));
  console.Press(VK_RETURN, L'\r');
  ASSERT_TRUE(console.WaitFor("[N]ext >"));
  console.Press(VK_RETURN, L'\r');
  // The run checks and makes the folder, then fails at the plug-in.
  EXPECT_EQ(console.Wait(), 1u) << console.Screen();
  EXPECT_TRUE(fs::is_directory(folder)) << console.Screen();
}

}  // namespace
}  // namespace tavro
