// The packed stub as a user meets it: started on a package made by the
// packer, driven with real key presses through the X server.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/private_display.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

const fs::path kBin = fs::path(TAVRO_BINARY_DIR) / "bin";

int Shell(const std::string& command) { return std::system(command.c_str()); }

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBin / "tavro-sfx") || !fs::exists(kBin / "tavro-pack")) GTEST_SKIP() << "stub or packer not built";
    if (Shell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
      TAVRO_SKIP_WITHOUT_DISPLAY("xdotool or Xvfb missing");
    ASSERT_FALSE(display_.name().empty());
    char pattern[] = "/tmp/tavro-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (root_.empty()) return;
    // A stub left waiting by a failed check is ended by its own id.
    if (fs::exists(root_ / "pid") && !fs::exists(root_ / "status"))
      Shell("kill $(cat '" + (root_ / "pid").string() + "') 2>/dev/null; true");
    fs::remove_all(root_);
  }

  // Presses a key in the stub's window, found by its caption. GTK may give
  // several X windows that caption, and one may vanish between the search and
  // the focus, so every visible one is tried, again until one takes the key.
  void PressKey(const std::string& caption, const std::string& key) {
    const std::string command =
        "for try in $(seq 100); do"
        " for w in $(DISPLAY=" + display_.name() + " xdotool search --onlyvisible --name '^" + caption + "$' 2>/dev/null); do"
        " DISPLAY=" + display_.name() + " xdotool windowfocus --sync $w 2>/dev/null &&"
        " DISPLAY=" + display_.name() + " xdotool key --clearmodifiers " + key + " && exit 0;"
        " done; sleep 0.2; done; exit 1";
    ASSERT_EQ(Shell(command), 0) << command;
  }

  // Waits until no window of that caption is shown any more.
  void WaitUntilGone(const std::string& caption) {
    const std::string command = "for try in $(seq 100); do DISPLAY=" + display_.name() +
                                " xdotool search --onlyvisible --name '^" + caption +
                                "$' >/dev/null 2>&1 || exit 0; sleep 0.2; done; exit 1";
    ASSERT_EQ(Shell(command), 0) << command;
  }

  // Its own display: keys sent there reach no other test's window.
  PrivateDisplay display_;
  fs::path root_;
};

TEST_F(EndToEndTest, EnterExtractsAndFinishLaunchesTheRunCommand) {
  const fs::path source = root_ / "files";
  WriteFile(source / "README.txt", "read me\n");
  WriteFile(source / "docs" / "notes.txt", "notes\n");
  WriteFile(source / "run.sh", "#!/bin/sh\nprintf '%s\\n' \"$PWD\" > launched.txt\n");
  fs::permissions(source / "run.sh", fs::perms::owner_all, fs::perm_options::add);
  const fs::path dest = root_ / "out";
  const fs::path package = root_ / "E2E";
  ASSERT_EQ(Shell("'" + (kBin / "tavro-pack").string() + "' --from '" + source.string() +
                  "' --archive E2E.7z --product 'Tavro E2E' --destination '" + dest.string() +
                  "' --run run.sh -o '" + package.string() + "' >/dev/null"),
            0);

  const fs::path status = root_ / "status";
  ASSERT_EQ(Shell("cd '" + root_.string() + "' && ( DISPLAY=" + display_.name() + " ./E2E >/dev/null 2>&1 & echo $! > pid; wait $!; echo $? > '" +
                  status.string() + ".tmp'; mv '" + status.string() + ".tmp' '" + status.string() + "' ) &"),
            0);

  PressKey("Tavro E2E", "Return");  // Next
  // The writers place small files in any order.
  for (const fs::path& file : {dest / "run.sh", dest / "README.txt", dest / "docs" / "notes.txt"})
    ASSERT_TRUE(WaitForFile(file)) << file;
  EXPECT_EQ(ReadFile(dest / "README.txt"), "read me\n");
  EXPECT_EQ(ReadFile(dest / "docs" / "notes.txt"), "notes\n");
  // The finish view waits for the user: nothing launched, still running.
  usleep(300000);
  EXPECT_FALSE(fs::exists(status));
  EXPECT_FALSE(fs::exists(dest / "launched.txt"));

  PressKey("Tavro E2E", "Return");  // Finish, with Launch ticked
  ASSERT_TRUE(WaitForFile(status));
  EXPECT_EQ(ReadFile(status), "0\n");
  ASSERT_TRUE(WaitForFile(dest / "launched.txt"));
  EXPECT_EQ(ReadFile(dest / "launched.txt"), dest.string() + "\n");
}

// The folder chooser leaves nothing behind in the user's home: no recent
// files, no settings. It opens at the nearest folder that exists above the
// proposed one, which Select then takes. The home and the session are a
// desktop's: GTK's configuration folder is there (its places list makes it
// where it is missing), and so is the session's runtime folder (without it
// GLib makes ~/.cache for it).
TEST_F(EndToEndTest, FolderChooserWritesNothingUnderHome) {
  const fs::path source = root_ / "files";
  WriteFile(source / "README.txt", "read me\n");
  const fs::path home = root_ / "home", chosen = root_ / "place", runtime = root_ / "runtime";
  fs::create_directories(home / ".config/gtk-3.0");
  fs::create_directories(chosen);
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  auto listing = [&] {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(home)) entries.push_back(entry.path().string());
    return entries;
  };
  const std::vector<std::string> before = listing();
  ASSERT_EQ(Shell("'" + (kBin / "tavro-pack").string() + "' --from '" + source.string() +
                  "' --archive E2E.7z --product 'Tavro E2E' --destination '" + (chosen / "not/yet").string() +
                  "' --no-finish-view -o '" + (root_ / "E2E").string() + "' >/dev/null"),
            0);
  const fs::path status = root_ / "status";
  ASSERT_EQ(Shell("cd '" + root_.string() + "' && ( env -i PATH=/usr/bin:/bin HOME='" + home.string() +
                  "' XDG_RUNTIME_DIR='" + runtime.string() + "' DISPLAY=" + display_.name() + " ./E2E >/dev/null 2>&1 & echo $! > pid; wait $!; echo $? > '" +
                  status.string() + ".tmp'; mv '" + status.string() + ".tmp' '" + status.string() + "' ) &"),
            0);
  PressKey("Tavro E2E", "shift+Tab shift+Tab space");  // from Next back to the browse button
  PressKey("Browse To:", "Return");                   // Select
  WaitUntilGone("Browse To:");  // keys for the window go nowhere while the chooser is up
  PressKey("Tavro E2E", "Return");                    // Next
  ASSERT_TRUE(WaitForFile(status));
  EXPECT_EQ(ReadFile(status), "0\n");
  EXPECT_EQ(ReadFile(chosen / "README.txt"), "read me\n");
  EXPECT_EQ(listing(), before);
}

// Where a window can be shown, start-up's messages are message boxes that
// wait for OK: the usage message (standard output stays empty), and a
// failure, whose cause goes to standard error as well.
TEST_F(EndToEndTest, StartupMessagesAreBoxesInAWindow) {
  const fs::path source = root_ / "files";
  WriteFile(source / "README.txt", "read me\n");
  const fs::path package = root_ / "Setup";
  ASSERT_EQ(Shell("'" + (kBin / "tavro-pack").string() + "' --from '" + source.string() +
                  "' --archive Setup.7z --product 'Tavro E2E' -o '" + package.string() + "' >/dev/null"),
            0);
  const std::string whole = ReadFile(package);
  WriteFile(root_ / "Cut", whole.substr(0, whole.size() - 1000));
  fs::permissions(root_ / "Cut", fs::perms::owner_all, fs::perm_options::add);
  fs::copy_file(kBin / "tavro-sfx", root_ / "Bare");
  const struct {
    const char* program;
    const char* arguments;
    int status;
    const char* err_start;
  } cases[] = {
      {"Setup", "--help", 0, ""},
      {"Bare", "", 1, "Tavro: No package is appended to this program; tavro-pack makes one from it"},
      {"Cut", "", 1, "Tavro: the package is cut short: the file ends at byte "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const fs::path status = root_ / "status";
    fs::remove(status);
    ASSERT_EQ(Shell("cd '" + root_.string() + "' && ( DISPLAY=" + display_.name() + " ./" + c.program + " " +
                    c.arguments + " >out.txt 2>err.txt & echo $! > pid; wait $!; echo $? > '" + status.string() +
                    ".tmp'; mv '" + status.string() + ".tmp' '" + status.string() + "' ) &"),
              0);
    PressKey("Tavro", "Return");  // OK
    ASSERT_TRUE(WaitForFile(status));
    EXPECT_EQ(ReadFile(status), std::to_string(c.status) + "\n");
    EXPECT_EQ(ReadFile(root_ / "out.txt"), "");
    const std::string err = ReadFile(root_ / "err.txt");
    EXPECT_EQ(err.substr(0, std::string(c.err_start).size()), c.err_start) << err;
    // One line: the box itself is not written out as well.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), std::string(c.err_start).empty() ? 0 : 1) << err;
  }
}

}  // namespace
}  // namespace tavro::testing
