// Destinations inside a folder that anybody may write in, as the temp folder
// is: another local user prepares a folder there before a package runs.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/process.h"
#include "tests/ui/packed_stub_support.h"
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

// Debian links two shared folders from elsewhere: /run/shm -> /dev/shm and
// /var/lock -> /run/lock. The text of /run/shm/App says nothing of the
// shared folder it lies in, nor of the link or folder that another user put
// there. The packed stub runs as root and as an ordinary user; the other
// user is nobody.
constexpr uid_t kAttacker = 65534;
constexpr uid_t kOrdinaryUser = 64123;

const char kFolderNotMadeText[] =
    "A problem occurred while creating the destination folder. Please check the folder permissions or choose a "
    "different folder.";

// The system's own link from `link` to a folder that anybody may write in.
bool IsLinkToSharedFolder(const std::string& link, const std::string& target) {
  struct stat st;
  char text[64] = {};
  return ::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == 0 &&
         ::readlink(link.c_str(), text, sizeof text - 1) > 0 && target == text && ::stat(target.c_str(), &st) == 0 &&
         (st.st_mode & 01777) == 01777;
}

std::vector<std::string> AsUser(uid_t uid, std::vector<std::string> argv) {
  if (uid == 0) return argv;
  const std::string id = std::to_string(uid);
  argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  return argv;
}

bool RunAs(uid_t uid, const std::string& command) {
  const ProcessResult result = RunProcess(AsUser(uid, {"/bin/sh", "-c", command}));
  EXPECT_TRUE(result.exited && result.exit_code == 0) << uid << ": " << command << ": " << result.err;
  return result.exited && result.exit_code == 0;
}

class LinkedSharedFolderTest : public ::testing::TestWithParam<uid_t> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv missing";
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
    system_links_ = IsLinkToSharedFolder("/run/shm", "/dev/shm") && IsLinkToSharedFolder("/var/lock", "/run/lock");
    name_ = "tavro-links-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam());
    ::chmod(box_.path().c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ignored;
    if (!name_.empty())
      for (const char* shared : {"/dev/shm/", "/run/lock/"}) fs::remove_all(shared + name_, ignored);
  }
  // A folder of the test's box that belongs to the user the stub runs as.
  fs::path UsersFolder(const std::string& name) {
    const fs::path folder = box_ / name;
    fs::create_directories(folder);
    EXPECT_EQ(::chown(folder.c_str(), GetParam(), GetParam()), 0);
    return folder;
  }
  bool system_links_ = false;
  std::string name_;
  TempFolder box_;
};

TEST_P(LinkedSharedFolderTest, OnlyLinksNoOtherUserCanChangeAreFollowed) {
  const uid_t user = GetParam();
  const fs::path elsewhere = UsersFolder("elsewhere");  // where a planted link points
  const fs::path mine = UsersFolder("mine");
  const fs::path target = UsersFolder("target");
  const fs::path system_folder = box_ / "system";  // root's, closed to others
  fs::create_directories(system_folder);
  ASSERT_EQ(::symlink(target.c_str(), (mine / "link").c_str()), 0);
  ASSERT_EQ(::lchown((mine / "link").c_str(), user, user), 0);
  ASSERT_EQ(::symlink(target.c_str(), (system_folder / "link").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (system_folder / "theirs").c_str()), 0);
  ASSERT_EQ(::lchown((system_folder / "theirs").c_str(), kAttacker, kAttacker), 0);
  const std::string shm = "/dev/shm/" + name_, lock = "/run/lock/" + name_;

  const struct {
    const char* name;
    bool system;            // uses /run/shm and /var/lock
    std::string attacker;   // a shell command of the other user's, before the run
    std::string users;      // one of the user's own
    std::string destination;
    std::string tmpdir;     // non-empty: the package proposes %temp%<name> and this is TMPDIR
    std::string refusing_link;  // the link named on standard error; empty when none
    bool refused;
    fs::path written;  // where the files land when not refused
  } cases[] = {
      {"another user's link behind the system's link", true, "ln -s " + elsewhere.string() + " " + shm, "",
       "/run/shm/" + name_, "", shm, true, {}},
      {"the same as the temp folder", true, "ln -s " + elsewhere.string() + " " + shm, "", "", "/run/shm", shm, true,
       {}},
      {"another user's folder behind the system's link", true, "mkdir -m 777 " + lock, "", "/var/lock/" + name_, "",
       "", true, {}},
      {"the user's own link in a shared folder", true, "", "ln -s " + elsewhere.string() + " " + shm,
       "/run/shm/" + name_, "", shm, true, {}},
      {"another user's link in a folder closed to others", false, "", "", (system_folder / "theirs").string(), "",
       (system_folder / "theirs").string(), true, {}},
      {"a folder this run makes behind the system's link", true, "", "", "/run/shm/" + name_ + "/deeper", "", "",
       false, shm + "/deeper"},
      {"the user's own link in the user's own folder", false, "", "", (mine / "link").string(), "", "", false, target},
      {"the system's link in its own folder", false, "", "", (system_folder / "link" / "deeper").string(), "", "",
       false, target / "deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.system && !system_links_) continue;  // this system has no such links
    std::error_code ignored;
    fs::remove_all(shm, ignored);
    fs::remove_all(lock, ignored);
    fs::remove_all(target / "deeper", ignored);
    if (!c.attacker.empty() && !RunAs(kAttacker, c.attacker)) continue;
    if (!c.users.empty() && !RunAs(user, c.users)) continue;

    PackedStub stub;
    std::vector<std::string> pack;
    if (!c.tmpdir.empty()) pack = {"--destination", "%temp%" + name_};
    stub.Pack({{"App.txt", "app\n"}, {"sub/inner.txt", "inner\n"}}, pack);
    std::vector<std::string> argv = {stub.setup().string(), "/s"};
    if (!c.destination.empty()) argv.insert(argv.end(), {"/d", c.destination});
    std::vector<std::string> environment = stub.Environment({"DISPLAY="});
    if (!c.tmpdir.empty())
      for (std::string& variable : environment)
        if (variable.rfind("TMPDIR=", 0) == 0) variable = "TMPDIR=" + c.tmpdir;
    const ProcessResult run = RunProcess(AsUser(user, argv), nullptr, environment);

    EXPECT_TRUE(fs::is_empty(elsewhere));
    ASSERT_TRUE(run.exited);
    if (c.refused) {
      EXPECT_EQ(run.exit_code, 1);
      const std::string named =
          c.refusing_link.empty()
              ? ""
              : "Setup: the destination is reached through a link of another user's or in a folder others may "
                "write in: " +
                    c.refusing_link + "\n";
      EXPECT_EQ(run.err, named + UnattendedMessage(kPackedProduct, kFolderNotMadeText));
      EXPECT_FALSE(fs::exists(lock + "/App.txt"));
      EXPECT_TRUE(fs::is_empty(target));
    } else {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(TreeOf(c.written), SevenZipTree(stub.archive()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Users, LinkedSharedFolderTest, ::testing::Values(uid_t(0), kOrdinaryUser),
                         [](const ::testing::TestParamInfo<uid_t>& info) {
                           return info.param == 0 ? std::string("Root") : std::string("OrdinaryUser");
                         });

}  // namespace
}  // namespace tavro::testing
