// Where the window toolkit cannot run, the stub still does: a display that
// does not answer, or a machine without GTK (simulated in a mount namespace
// of the child's own, with /dev/null bound over the library file).
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/ui/packed_stub_support.h"

namespace tavro::testing {
namespace {

// The file the dynamic loader finds for libgtk-3.so.0; empty when none.
std::string GtkLibraryFile() {
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib", "/lib/x86_64-linux-gnu"}) {
    std::error_code error;
    const fs::path file = fs::canonical(fs::path(folder) / "libgtk-3.so.0", error);
    if (!error) return file.string();
  }
  return {};
}

std::string g_hidden;  // for the child: the file to cover

int HideGtk() { return CoverFilesInPrivateNamespace({g_hidden}); }

class ToolkitFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
    stub_.Pack({{"README.txt", "read me\n"}, {"docs/notes.txt", "notes\n"}});
  }
  PackedStub stub_;
};

// No switches at all: had a window opened, it would wait for Next, and the
// timeout would end the run with its own status.
TEST_F(ToolkitFallbackTest, WithoutAWindowNobodyIsAskedAndTheRunCompletes) {
  const char* display = std::getenv("DISPLAY");
  g_hidden = GtkLibraryFile();
  struct Case {
    const char* name;
    std::string display;
    bool hide_gtk;
  } cases[] = {
      {"display that does not answer", ":4711", false},
      {"no GTK library", display ? display : "", true},
  };
  for (const Case& c : cases) {
    if (c.hide_gtk && (c.display.empty() || g_hidden.empty())) continue;
    fs::remove_all(stub_.out());
    ProcessResult run = RunProcess({"/usr/bin/timeout", "30", stub_.setup().string()},
                                   c.hide_gtk ? HideGtk : std::function<int()>(),
                                   stub_.Environment({"DISPLAY=" + c.display}));
    if (run.exit_code == kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
    EXPECT_EQ(TreeOf(stub_.out()), SevenZipTree(stub_.archive())) << c.name;
    EXPECT_TRUE(stub_.LeftInTemp().empty()) << c.name;
  }
}

}  // namespace
}  // namespace tavro::testing
