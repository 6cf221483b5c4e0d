/*
 * Runs LinuxEnv against the real file system and checks the outcome with lstat, streams and
 * std::filesystem, so a wrong answer from the env cannot confirm itself. The fixture supplies a
 * temporary folder and an env; paths go in as UTF-16 through U16. Checks that need another user or
 * a private mount run in a child process, whose exit code says which step failed. The file mode
 * mask and the current folder belong to the whole process, so the tests that change them put the
 * old values back.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/env_linux.h"
#include "tests/platform/env_test_support.h"

namespace tavro {
namespace {

using testing::TempFolder;
using testing::U16;

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link is described itself and not what it points to. A path that cannot
// be looked at gives 0, which also satisfies a check like "mode & 077 is 0"; such a check needs
// other proof that the file exists.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// A file that cannot be opened reads as an empty string, the same as an empty file. Callers
// therefore compare with text that is not empty or ask fs::exists first.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StartupFilesTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so names like "file" or "link" can be
  // used again in several tests without meeting.
  TempFolder dir_;
  LinuxEnv env_;
};

TEST_F(StartupFilesTest, PrivateFolderIsNewAndOwnerOnly) {
  const std::string folder = dir_ / "_KVSFX12";
  // With a mask of 0 nothing is taken from the requested mode, so the 0700 below must come from
  // the call itself. Under a mask of 077 even a request for 0777 would end as 0700.
  const mode_t old_mask = ::umask(0);
  EXPECT_EQ(env_.CreatePrivateFolder(U16(folder + "/")), CreateFolderResult::kCreated);
  ::umask(old_mask);
  EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
  EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
  // The folder made above now counts as taken, although the same user made it: kCreated is
  // reserved for a folder that this very call made.
  EXPECT_EQ(env_.CreatePrivateFolder(U16(folder)), CreateFolderResult::kAlreadyExists);

  // A file or a dangling link occupies the name just as a folder does. The link must not be
  // followed either, or /nonexistent would come into being.
  std::ofstream(dir_ / "file") << "x";
  fs::create_symlink("/nonexistent", dir_ / "dangling");
  EXPECT_EQ(env_.CreatePrivateFolder(U16(dir_ / "file")), CreateFolderResult::kAlreadyExists);
  EXPECT_EQ(env_.CreatePrivateFolder(U16(dir_ / "dangling")), CreateFolderResult::kAlreadyExists);
  EXPECT_FALSE(fs::exists("/nonexistent"));
  // Missing parents are not created, and this is told apart from a name already taken.
  EXPECT_EQ(env_.CreatePrivateFolder(U16(dir_ / "missing/child")), CreateFolderResult::kFailed);
  EXPECT_EQ(env_.CreatePrivateFolder(u""), CreateFolderResult::kFailed);
}

TEST_F(StartupFilesTest, NewFileIsCreatedExclusivelyAndNeverThroughALink) {
  const std::string path = dir_ / "7Z.DLL";
  {
    // The file is closed by leaving the block, without Finish, and its bytes stay. A placed file
    // dropped this way would vanish instead.
    auto file = env_.CreateNewFile(U16(path));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Append("image", 5));
    EXPECT_TRUE(file->Append("", 0));
  }
  EXPECT_EQ(Slurp(path), "image");
  EXPECT_EQ(ModeOf(path) & 077, 0u);  // nobody else may touch it
  EXPECT_EQ(env_.CreateNewFile(U16(path)), nullptr);  // exists already
  EXPECT_EQ(Slurp(path), "image");

  // A link planted at the name, pointing at a file or at nothing.
  std::ofstream(dir_ / "target") << "keep";
  fs::create_symlink(dir_ / "target", dir_ / "link");
  fs::create_symlink(dir_ / "nothing", dir_ / "dangling");
  // Both links must count as a name already taken. Following the first would overwrite "keep",
  // following the second would create "nothing"; the two checks at the end look for just that.
  EXPECT_EQ(env_.CreateNewFile(U16(dir_ / "link")), nullptr);
  EXPECT_EQ(env_.CreateNewFile(U16(dir_ / "dangling")), nullptr);
  EXPECT_EQ(Slurp(dir_ / "target"), "keep");
  EXPECT_FALSE(fs::exists(dir_ / "nothing"));
}

TEST_F(StartupFilesTest, FinishedFileTakesNoMoreWrites) {
  auto file = env_.CreateNewFile(U16(dir_ / "copy"));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Append("whole", 5));
  // Finish ends the writing although the object lives on: later calls to Append and Finish return
  // false, and the content stays at the five bytes of "whole".
  EXPECT_TRUE(file->Finish());
  EXPECT_FALSE(file->Append("more", 4));
  EXPECT_FALSE(file->Finish());
  EXPECT_EQ(Slurp(dir_ / "copy"), "whole");
}

// A placed file is invisible under its name until Finish, then replaces
// what stood there in one step; dropped before, it leaves the folder as it was.
TEST_F(StartupFilesTest, PlacedFileTakesItsNameOnlyAtFinish) {
  const struct {
    const char* name;
    const char* before;  // the file at the name beforehand; null: none
    bool finish;
    const char* after;   // what stands at the name in the end; null: nothing
  } cases[] = {
      {"new, finished", nullptr, true, "new"},
      {"replacing, finished", "old", true, "new"},
      {"replacing, dropped", "old", false, "old"},
      {"new, dropped", nullptr, false, nullptr},
  };
  for (const auto& c : cases) {
    // A folder of its own for each case, so that Entries() at the end lists only what this case
    // left behind.
    TempFolder folder;
    const std::string path = folder / "out";
    if (c.before) std::ofstream(path) << c.before;
    auto file = env_.NewPlacedFile(U16(path), false);
    ASSERT_NE(file, nullptr) << c.name;
    EXPECT_TRUE(file->Append("new", 3)) << c.name;
    // Before Finish the name still shows the old state. In "replacing, finished" it reads "old"
    // although "new" is already appended; with no earlier file both sides are empty strings.
    EXPECT_EQ(fs::exists(path) ? Slurp(path) : "", c.before ? c.before : "") << c.name;
    if (c.finish) {
      EXPECT_TRUE(file->Finish()) << c.name;
      EXPECT_FALSE(file->Finish()) << c.name;  // once only
    }
    // Destroying the object discards an unfinished file, temporary name included. After a
    // successful Finish it must leave the placed file alone.
    file.reset();
    EXPECT_EQ(fs::exists(path), c.after != nullptr) << c.name;
    if (c.after) {
      EXPECT_EQ(Slurp(path), c.after) << c.name;
    }
    // Neither the hidden name nor anything else is left.
    EXPECT_EQ(folder.Entries(), c.after ? std::vector<std::string>{"out"} : std::vector<std::string>{}) << c.name;
  }
}

TEST_F(StartupFilesTest, PlacedFileIsForEverybodyAsTheMaskAllows) {
  // A mask of 027 removes group write and all rights of others: 0666 becomes 0640 for data and
  // 0777 becomes 0750 for a program. A mode fixed by the env, or a private one kept from the
  // hidden name, would show up here.
  const mode_t mask = ::umask(027);
  for (const bool executable : {false, true}) {
    const std::string path = dir_ / (executable ? "program" : "data");
    auto file = env_.NewPlacedFile(U16(path), executable);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Finish());
    EXPECT_EQ(ModeOf(path) & 07777, executable ? 0750u : 0640u) << path;
  }
  ::umask(mask);
  EXPECT_EQ(env_.NewPlacedFile(u"relative", false), nullptr);
  EXPECT_EQ(env_.NewPlacedFile(U16(dir_ / "missing/out"), false), nullptr);
}

TEST_F(StartupFilesTest, PlacedFileInAFolderTheUserCannotWriteFailsAndSaysWhy) {
  ::chmod(dir_.path().c_str(), 0755);
  const std::string path = dir_ / "out";
  testing::ProcessResult run = testing::RunProcess({"/bin/true"}, [&]() -> int {
    // The group has to change first, since a process that has given up root may no longer change
    // its group. Setting the real, effective and saved ids together leaves no way back. 126
    // reports that the switch itself failed, apart from 10 for a file wrongly opened and 11 for a
    // wrong reason.
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) return 126;
    LinuxEnv env;
    if (env.NewPlacedFile(U16(path), false) != nullptr) return 10;
    return env.LastFileError().fault == FileFault::kAccess ? 0 : 11;
  });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(dir_.Entries().empty());
}

TEST_F(StartupFilesTest, TrustOfFolders) {
  // Owner 0 stands for whoever runs the test, since only root goes on to chown. Write access for
  // the group is accepted only for the user's own group: 0775 is private with it and foreign with
  // group 65534. The sticky bit turns a folder open to everybody from foreign into shared, but
  // only if the user owns it.
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
    gid_t group;  // -1: the user's own
    FolderTrust trust;
  } cases[] = {
      {"private", 0700, 0, gid_t(-1), FolderTrust::kPrivate},
      {"readable", 0755, 0, gid_t(-1), FolderTrust::kPrivate},
      {"own group writes", 0775, 0, gid_t(-1), FolderTrust::kPrivate},
      {"other group writes", 0775, 0, 65534, FolderTrust::kForeign},
      {"anybody writes", 0777, 0, gid_t(-1), FolderTrust::kForeign},
      {"sticky", 01777, 0, gid_t(-1), FolderTrust::kShared},
      {"another user's", 0755, 65534, gid_t(-1), FolderTrust::kForeign},
      {"another user's sticky", 01777, 65534, gid_t(-1), FolderTrust::kForeign},
  };
  const bool root = ::geteuid() == 0;
  for (const auto& c : cases) {
    if (!root && (c.owner != 0 || c.group != gid_t(-1))) continue;  // only root can give folders away
    const std::string folder = dir_ / c.name;
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // mkdir cuts its mode by the mask, so 0777 could arrive as 0755; chmod sets the bits exactly.
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    if (root) {
      // A group of -1 tells chown to leave the group unchanged.
      ASSERT_EQ(::chown(folder.c_str(), c.owner, c.group), 0);
    }
    EXPECT_EQ(env_.TrustOfFolder(U16(folder)), c.trust) << c.name;
    EXPECT_EQ(env_.TrustOfFolder(U16(folder + "/")), c.trust) << c.name;
  }
  std::ofstream(dir_ / "file") << "x";
  fs::create_directory_symlink(dir_ / "private", dir_ / "link");
  EXPECT_EQ(env_.TrustOfFolder(U16(dir_ / "file")), FolderTrust::kForeign);
  // The target was judged kPrivate in the loop, so kForeign here is a verdict on the link itself.
  // With a trailing slash lstat would resolve the link, hence the same question again for "link/".
  EXPECT_EQ(env_.TrustOfFolder(U16(dir_ / "link")), FolderTrust::kForeign);
  EXPECT_EQ(env_.TrustOfFolder(U16(dir_ / "link/")), FolderTrust::kForeign);
  EXPECT_EQ(env_.TrustOfFolder(U16(dir_ / "missing")), FolderTrust::kMissing);
  EXPECT_EQ(env_.TrustOfFolder(u"relative"), FolderTrust::kForeign);
}

TEST_F(StartupFilesTest, ReadOnlyFileSeeksAndReadsShort) {
  std::ofstream(dir_ / "package", std::ios::binary) << "0123456789";
  auto file = env_.OpenReadOnlyFile(U16(dir_ / "package"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 10u);
  char buffer[8] = {};
  EXPECT_TRUE(file->SeekTo(6));
  // Ten bytes less the offset of 6 leave 4, so the 8-byte buffer is filled only in part. A short
  // count means the end of the file, and the next read gives 0.
  EXPECT_EQ(file->ReadFully(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file->ReadFully(buffer, sizeof buffer), 0u);
  // Seeking past the end succeeds; that nothing is there shows only in the read.
  EXPECT_TRUE(file->SeekTo(100));
  EXPECT_EQ(file->ReadFully(buffer, sizeof buffer), 0u);
  EXPECT_EQ(env_.OpenReadOnlyFile(U16(dir_ / "missing")), nullptr);
  // On Linux a folder can be opened for reading, so a successful open alone does not settle this.
  EXPECT_EQ(env_.OpenReadOnlyFile(U16(dir_.path())), nullptr);  // a folder is no file
}

TEST_F(StartupFilesTest, ExistenceTellsAFileFromAFolder) {
  fs::create_directory(dir_ / "folder");
  std::ofstream(dir_ / "file") << "x";
  fs::create_symlink(dir_ / "folder", dir_ / "link-to-folder");
  fs::create_symlink(dir_ / "file", dir_ / "link-to-file");
  fs::create_symlink(dir_ / "nothing", dir_ / "dangling");
  struct Case {
    std::string name;
    bool file, folder;
  };
  // Links are followed here, unlike in TrustOfFolder: a link counts as what it leads to, and a
  // dangling one as neither file nor folder.
  const Case cases[] = {
      {"folder", false, true},        {"file", true, false},    {"link-to-folder", false, true},
      {"link-to-file", true, false},  {"dangling", false, false}, {"missing", false, false},
      {"folder/", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(env_.FileExists(U16(dir_ / c.name)), c.file) << c.name;
    EXPECT_EQ(env_.FolderExists(U16(dir_ / c.name)), c.folder) << c.name;
  }
  EXPECT_FALSE(env_.FileExists(u""));
  EXPECT_FALSE(env_.FolderExists(u""));
}

TEST_F(StartupFilesTest, DeleteAndRemove) {
  fs::create_directory(dir_ / "work");
  std::ofstream(dir_ / "work/7Z.DLL") << "x";
  std::ofstream(dir_ / "target") << "keep";
  fs::create_symlink(dir_ / "target", dir_ / "link");

  EXPECT_FALSE(env_.RemoveFolder(U16(dir_ / "work/")));  // not empty
  EXPECT_TRUE(env_.DeleteFile(U16(dir_ / "work/7Z.DLL")));
  EXPECT_FALSE(env_.DeleteFile(U16(dir_ / "work/7Z.DLL")));
  EXPECT_TRUE(env_.RemoveFolder(U16(dir_ / "work/")));
  EXPECT_FALSE(fs::exists(dir_ / "work"));
  EXPECT_TRUE(env_.DeleteFile(U16(dir_ / "link")));  // the link, not its target
  EXPECT_EQ(Slurp(dir_ / "target"), "keep");
  // Files and folders are kept apart: DeleteFile does not remove a folder.
  EXPECT_FALSE(env_.DeleteFile(U16(dir_.path())));
}

TEST_F(StartupFilesTest, RelativePathsAreRefused) {
  const auto before = fs::current_path();
  // From inside this folder the relative names below do lead to existing entries, so each refusal
  // is due to the form of the path and not to a missing file.
  fs::current_path(dir_.path());
  std::ofstream("7Z.DLL") << "user's own file";
  fs::create_directory("folder");
  // What "WorkDir + name" gives while WorkDir is empty.
  EXPECT_FALSE(env_.DeleteFile(u"7Z.DLL"));
  EXPECT_FALSE(env_.RemoveFolder(u"folder"));
  EXPECT_FALSE(env_.FileExists(u"7Z.DLL"));
  EXPECT_FALSE(env_.FolderExists(u"folder"));
  EXPECT_EQ(env_.OpenReadOnlyFile(u"7Z.DLL"), nullptr);
  EXPECT_EQ(env_.CreateNewFile(u"new"), nullptr);
  EXPECT_EQ(env_.CreatePrivateFolder(u"new-folder"), CreateFolderResult::kFailed);
  fs::current_path(before);
  EXPECT_EQ(Slurp(dir_ / "7Z.DLL"), "user's own file");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_FALSE(fs::exists(dir_ / "new"));
  EXPECT_FALSE(fs::exists(dir_ / "new-folder"));
}

// Root ignores permissions; an ordinary user must not be able to read or
// enter the work folder that another user's stub made.
TEST_F(StartupFilesTest, OtherUsersCannotEnterThePrivateFolder) {
  const std::string folder = dir_ / "private";
  ASSERT_EQ(env_.CreatePrivateFolder(U16(folder)), CreateFolderResult::kCreated);
  std::ofstream(folder + "/7Z.DLL") << "x";
  ::chmod(dir_.path().c_str(), 0755);
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv missing";
  // ls failing yields 3, while setpriv failing to switch users ends with a status of its own. The
  // parent was opened to 0755 above, so that the refusal comes from the private folder.
  const std::string command = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups "
                              "/bin/sh -c 'ls " + folder + " || exit 3; exit 0' 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

// Whether code may run from a folder and a file: answered by the mount's
// flags and by mapping the file as code, on a noexec tmpfs in a private
// mount namespace (in a child, which reports through its exit status).
TEST_F(StartupFilesTest, ProgramsAreRefusedOnANoexecMount) {
  const std::string plain = dir_ / "plain";
  const std::string noexec = dir_ / "noexec";
  fs::create_directories(plain);
  fs::create_directories(noexec);
  testing::ProcessResult run = testing::RunProcess({"/bin/true"}, [&]() -> int {
    // A nonzero result becomes the child's exit code, which lets the parent recognise
    // kNoNamespaceExit and skip.
    if (int failed = testing::NoexecFoldersInPrivateNamespace({noexec})) return failed;
    LinuxEnv env;
    std::ofstream(plain + "/7Z.DLL") << "code";
    // Written only after the mount, which hides whatever the folder held before.
    std::ofstream(noexec + "/7Z.DLL") << "code";
    if (!env.FolderAllowsPrograms(U16(plain + "/")) || !env.FileAllowsPrograms(U16(plain + "/7Z.DLL"))) return 10;
    if (env.FolderAllowsPrograms(U16(noexec + "/"))) return 11;
    if (env.FileAllowsPrograms(U16(noexec + "/7Z.DLL"))) return 12;
    // What cannot be looked at is left to the step that uses it.
    if (!env.FolderAllowsPrograms(U16(dir_ / "missing/")) || !env.FileAllowsPrograms(U16(plain + "/missing")))
      return 13;
    return 0;
  });
  if (run.exit_code == testing::kNoNamespaceExit) GTEST_SKIP() << "no private mount namespace";
  EXPECT_EQ(run.exit_code, 0) << "10 plain refused, 11 noexec folder allowed, 12 noexec file allowed, 13 missing";
}

}  // namespace
}  // namespace tavro
