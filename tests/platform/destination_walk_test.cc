// The Linux Env's walk to a destination: where it arrives, what it makes,
// and which links and folders on the way make it refuse.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/linux/env_linux.h"
#include "tests/platform/env_test_support.h"

namespace tavro {
namespace {

using testing::U16;

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;

// A folder of the build's, so that nothing on the way is a shared one
// unless a test makes it so, or the checkout itself lies in one.
class Box {
 public:
  Box() {
    std::string pattern = std::string(TAVRO_BINARY_DIR) + "/walk-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    ::chmod(path_.c_str(), 0755);
  }
  ~Box() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // True when a folder on the way to the box is a shared one (a checkout
  // below /tmp).
  bool BelowShared() const {
    for (fs::path up = fs::path(path_).parent_path(); !up.empty(); up = up.parent_path()) {
      struct stat st;
      if (::stat(up.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH)) return true;
      if (up == up.root_path()) break;
    }
    return false;
  }

 private:
  std::string path_;
};

class DestinationWalkTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(box_ / "c/d"); }
  void Link(const std::string& name, const std::string& target, uid_t owner = ::geteuid()) {
    ASSERT_EQ(::symlink(target.c_str(), (box_ / name).c_str()), 0) << name;
    ASSERT_EQ(::lchown((box_ / name).c_str(), owner, owner), 0) << name;
  }
  void Folder(const std::string& name, mode_t mode, uid_t owner = ::geteuid()) {
    fs::create_directories(box_ / name);
    ASSERT_EQ(::chmod((box_ / name).c_str(), mode), 0);
    ASSERT_EQ(::chown((box_ / name).c_str(), owner, owner), 0);
  }
  // True when the open folder is the one at path.
  static bool Same(FolderHandle folder, const std::string& path) {
    struct stat opened, named;
    return ::fstat(static_cast<int>(folder), &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  }
  Box box_;
  LinuxEnv env_;
};

TEST_F(DestinationWalkTest, ArrivesWhereTheSystemWouldAndRefusesWhatOthersCanChange) {
  const bool root = ::geteuid() == 0;
  const bool below_shared = box_.BelowShared();
  Link("a", "b");
  Link("b", "c/d");
  Link("up", "c/d/..");
  Link("x", "y");
  Link("y", "x");
  Link("absolute", box_ / "c");
  Folder("shared", 01777);
  Link("shared/l", box_ / "c");
  Folder("open", 0777);
  Link("open/l", box_ / "c");
  testing::WriteFileBytes(box_ / "file", "x");
  if (root) {
    Link("theirs", box_ / "c", kOtherUser);
    Folder("shared/foreign", 0755, kOtherUser);
    Folder("shared/mine", 0700);
    Folder("shared/mine/foreign", 0755, kOtherUser);
  }

  const struct {
    const char* name;
    bool needs_root;
    std::string path;
    bool create;
    DestinationRefusal refusal;
    std::string arrives;  // the folder reached, when not refused
    std::string at;       // the link or folder named when refused
  } cases[] = {
      {"a chain of relative links", false, box_ / "a", false, DestinationRefusal::kNone, box_ / "c/d", ""},
      {"\"..\" climbs the folders a link led to", false, box_ / "a/..", false, DestinationRefusal::kNone, box_ / "c",
       ""},
      {"a link's own \"..\"", false, box_ / "up", false, DestinationRefusal::kNone, box_ / "c", ""},
      {"an absolute link, then more", false, box_ / "absolute/./d/", false, DestinationRefusal::kNone, box_ / "c/d",
       ""},
      {"a loop of links", false, box_ / "x", false, DestinationRefusal::kTooManyLinks, "", ""},
      {"a link in a shared folder", false, box_ / "shared/l", false, DestinationRefusal::kChangeableLink, "",
       box_ / "shared/l"},
      // Below a shared folder (a checkout in /tmp) the folder anybody may
      // write in is refused itself, before the link in it is reached.
      {"a link in a folder others may write in", false, box_ / "open/l/d", false,
       below_shared ? DestinationRefusal::kForeignFolder : DestinationRefusal::kChangeableLink, "",
       box_ / (below_shared ? "open" : "open/l")},
      {"another user's link", true, box_ / "theirs", false, DestinationRefusal::kChangeableLink, "",
       box_ / "theirs"},
      {"another user's folder in a shared one", true, box_ / "shared/foreign", false,
       DestinationRefusal::kForeignFolder, "", box_ / "shared/foreign"},
      {"another user's folder further below a shared one", true, box_ / "shared/mine/foreign/deeper", true,
       DestinationRefusal::kForeignFolder, "", box_ / "shared/mine/foreign"},
      {"missing, not to be made", false, box_ / "c/none", false, DestinationRefusal::kFailed, "", box_ / "c/none"},
      {"below a file", false, box_ / "file/sub", true, DestinationRefusal::kFailed, "", box_ / "file"},
      {"the root", false, "/", false, DestinationRefusal::kNone, "/", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) continue;
    DestinationFolder walked;
    const bool reached = env_.OpenDestinationFolder(U16(c.path), c.create, &walked);
    EXPECT_EQ(reached, c.refusal == DestinationRefusal::kNone);
    EXPECT_EQ(walked.refusal, c.refusal);
    if (reached) {
      EXPECT_TRUE(Same(walked.folder, c.arrives));
      EXPECT_FALSE(walked.made);
      env_.CloseFolderHandle(walked.folder);
    } else {
      EXPECT_EQ(walked.folder, kNoFolderHandle);
      if (!c.at.empty()) {
        EXPECT_EQ(walked.at, U16(c.at));
      }
      const bool link = c.refusal == DestinationRefusal::kChangeableLink ||
                        c.refusal == DestinationRefusal::kTooManyLinks;
      EXPECT_EQ(env_.LastFileError().fault == FileFault::kLink, link);
    }
  }
  EXPECT_FALSE(fs::exists(box_ / "shared/mine/foreign/deeper"));
}

TEST_F(DestinationWalkTest, MakesWhatIsMissingAndSaysWhetherItMadeTheFolder) {
  Folder("shared", 01777);
  Link("a", "c");
  DestinationFolder walked;
  // Through a link, and below a shared folder: what this walk made is its own.
  ASSERT_TRUE(env_.OpenDestinationFolder(U16(box_ / "a/new/deeper"), true, &walked));
  EXPECT_TRUE(walked.made);
  EXPECT_TRUE(Same(walked.folder, box_ / "c/new/deeper"));
  env_.CloseFolderHandle(walked.folder);
  ASSERT_TRUE(env_.OpenDestinationFolder(U16(box_ / "shared/made/deeper"), true, &walked));
  EXPECT_TRUE(walked.made);
  env_.CloseFolderHandle(walked.folder);
  // Found the second time.
  ASSERT_TRUE(env_.OpenDestinationFolder(U16(box_ / "a/new/deeper"), true, &walked));
  EXPECT_FALSE(walked.made);
  EXPECT_EQ(env_.CreatePrivateFolderIn(walked.folder, u"private"), CreateFolderResult::kCreated);
  EXPECT_EQ(env_.CreatePrivateFolderIn(walked.folder, u"private"), CreateFolderResult::kAlreadyExists);
  EXPECT_EQ(env_.CreatePrivateFolderIn(walked.folder, u"../escape"), CreateFolderResult::kFailed);
  env_.CloseFolderHandle(walked.folder);
  struct stat st;
  ASSERT_EQ(::lstat((box_ / "c/new/deeper/private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(box_ / "c/new/escape"));
  EXPECT_FALSE(env_.OpenDestinationFolder(u"relative/path", true, &walked));
}

}  // namespace
}  // namespace tavro
