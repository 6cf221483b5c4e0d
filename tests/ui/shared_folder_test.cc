// Destinations inside a folder that anybody may write in, as the temp folder
// is: another local user prepares a folder there before a package runs.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

// Runs a shell command as the ordinary user nobody; true when it succeeded.
bool AsNobody(const std::string& command) {
  const ProcessResult result = RunProcess(
      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c", command});
  EXPECT_TRUE(result.exited && result.exit_code == 0) << command << ": " << result.err;
  return result.exited && result.exit_code == 0;
}

// Shared folders of the test's own, standing in for /tmp.
class SharedFolderTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    std::string pattern = std::string(TAVRO_BINARY_DIR) + "/shared-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    box_ = pattern;
    ASSERT_EQ(::chmod(box_.c_str(), 0755), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!box_.empty()) fs::remove_all(box_, ignored);
    WindowTest::TearDown();
  }
  fs::path box_;
};

TEST_F(SharedFolderTest, OnlyAFolderOfThisRunOrOfTheUserIsExtractedInto) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv missing";
  UseArchive({{"sub/planted.txt", "planted"}});
  const fs::path victim = root_ / "victim";
  fs::create_directories(victim);

  const struct {
    const char* name;
    std::string nobody_does;  // in the shared folder, before the run
    std::string root_does;
    std::string destination;  // below the shared folder
    bool refused;
  } cases[] = {
      {"another user's folder with a link inside", "mkdir -m 777 MyApp && ln -s " + victim.string() + " MyApp/sub",
       "", "MyApp", true},
      {"another user's folder closed to others", "mkdir -m 755 MyApp", "", "MyApp", true},
      {"a link in place of the folder", "ln -s " + victim.string() + " MyApp", "", "MyApp", true},
      {"below another user's folder", "mkdir -m 777 MyApp", "", "MyApp/deeper", true},
      {"another user's temp folder", "mkdir -m 1777 MyApp", "", "MyApp", true},
      {"the user's own folder open to others", "", "mkdir MyApp && chmod 777 MyApp", "MyApp", true},
      {"a temp folder of the user's own", "", "mkdir MyApp && chmod 1777 MyApp", "MyApp/deeper", false},
      {"the user's own private folder", "", "mkdir -m 700 MyApp", "MyApp", false},
      {"a folder this run makes", "", "", "MyApp/deeper", false},
      {"the shared folder itself", "", "", "", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = box_ / ("shared" + std::to_string(++n));
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    if (!c.nobody_does.empty() && !AsNobody("cd " + shared.string() + " && " + c.nobody_does)) continue;
    if (!c.root_does.empty()) {
      ASSERT_EQ(std::system(("cd " + shared.string() + " && " + c.root_does).c_str()), 0);
    }
    const fs::path destination = c.destination.empty() ? shared : shared / c.destination;

    env_.boxes.clear();
    RestorePluginCopy();
    auto form = Create();
    Show(*form);
    form->Edit1->SetText(U16(destination.string()));
    form->Button2Click();
    EXPECT_TRUE(fs::is_empty(victim));
    if (c.refused) {
      EXPECT_EQ(MessageIds(), std::vector<int>{41});
      EXPECT_TRUE(form->Button2->Visible());
      EXPECT_FALSE(fs::exists(shared / "MyApp/deeper"));
      EXPECT_FALSE(fs::exists(shared / "MyApp/sub/planted.txt"));
    } else {
      EXPECT_EQ(MessageIds(), std::vector<int>{});
      EXPECT_EQ(ReadFile(destination / "sub/planted.txt"), "planted");
    }
  }
}

}  // namespace
}  // namespace tavro::testing
