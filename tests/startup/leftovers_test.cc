// Nothing that a killed run leaves stays for good: its work folder goes with
// the next run of the same user, and so does a file that it was writing
// under a hidden name where the file system has no unnamed files. Whatever
// is not exactly that (another user's, a live run's, a link, another name or
// content) stays. The packed stub of the real packer, killed with SIGKILL
// while it writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/startup/packed_run_support.h"

namespace tavro::testing {
namespace {

bool CanActAsAnotherUser() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }

// Runs a shell script as the user nobody, with `folder` as its $0.
void AsNobody(const std::string& script, const fs::path& folder) {
  ProcessResult result = RunProcess({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     "/bin/sh", "-c", script, folder.string()});
  ASSERT_EQ(result.exit_code, 0) << script << ": " << result.err;
}

// A file held locked by this test process until it ends.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

class Leftovers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedRun::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
    if (!CanActAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv for another user's files";
    run_ = std::make_unique<PackedRun>(SlowArchive());
    // Another user reaches the temp folder and the destination, as in /tmp.
    ASSERT_EQ(::chmod(run_->root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(run_->temp().c_str(), 01777), 0);
  }

  // Starts a silent run into out/ and kills it while it writes big.txt
  // (`hidden`: under the hidden name that the run's process id makes).
  void KillWhileWriting(bool hidden, const std::function<int()>& in_child = nullptr) {
    RunningProcess stub({run_->setup().string(), "/s", "/d", run_->out().string()}, run_->Environment(), in_child);
    ASSERT_TRUE(stub.started());
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, ".~tavro%08x.", unsigned(stub.pid()));
    const auto writing_hidden = [&] {
      for (const std::string& name : NamesIn(run_->out())) {
        std::error_code error;
        if (name.rfind(prefix, 0) == 0 && fs::file_size(run_->out() / name, error) > 0 && !error) return true;
      }
      return false;
    };
    ASSERT_TRUE(WaitFor([&] { return hidden ? writing_hidden() : WritingIn(stub.pid(), run_->out().string()); }));
    stub.Signal(SIGKILL);
    ProcessResult killed = stub.Wait();
    ASSERT_FALSE(killed.exited);
    ASSERT_EQ(killed.signal, SIGKILL);
  }

  std::unique_ptr<PackedRun> run_;
};

TEST_F(Leftovers, TheNextRunRemovesAKilledRunsWorkFolderAndNothingElse) {
  const fs::path temp = run_->temp();
  const std::string copy = std::string(76800, 'c');
  const auto folder_with = [&](const std::string& name, const std::vector<std::string>& files) {
    fs::create_directory(temp / name);
    fs::permissions(temp / name, fs::perms::owner_all);
    for (const std::string& file : files) WriteFileBytes(temp / name / file, copy);
  };
  // Each stays: what it is, and what it would take to be taken for stale.
  folder_with("_KVSFX00000000000000a1", {"7Z.DLL"});  // held by a live run (its lock, below)
  HeldLock live(temp / "_KVSFX00000000000000a1");
  ASSERT_TRUE(live.locked());
  folder_with("_KVSFX00000000000000a2", {"7Z.DLL", "notes.txt"});  // holds what no run puts there
  folder_with("_KVSFX00000000000000A3", {"7Z.DLL"});               // not the name form (upper case)
  folder_with("_KVSFX00000000000000a", {"7Z.DLL"});                // nor this (15 digits)
  folder_with("_KVSFX00000000000000a4", {});                       // empty: maybe a run about to lock it
  folder_with("elsewhere", {"7Z.DLL"});
  fs::create_directory_symlink(temp / "elsewhere", temp / "_KVSFX00000000000000a5");  // a link
  AsNobody("umask 077 && mkdir \"$0/_KVSFX00000000000000a6\" && echo x >\"$0/_KVSFX00000000000000a6/7Z.DLL\"",
           temp);  // another user's
  const std::vector<std::string> kept = NamesIn(temp);

  KillWhileWriting(/*hidden=*/false);
  std::vector<std::string> after_kill = NamesIn(temp);
  ASSERT_EQ(after_kill.size(), kept.size() + 1) << "the killed run left no work folder";
  std::string killed;
  for (const std::string& name : after_kill)
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) killed = name;
  EXPECT_EQ(NamesIn(temp / killed), std::vector<std::string>{"7Z.DLL"});

  // The next run: it ends as any run does, and the killed run's folder is gone.
  fs::remove_all(run_->out());
  ProcessResult next = run_->Run({"/s", "/d", run_->out().string()});
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(NamesIn(temp), kept);
  EXPECT_EQ(NamesIn(temp / "_KVSFX00000000000000a1"), std::vector<std::string>{"7Z.DLL"});
  EXPECT_EQ(NamesIn(temp / "elsewhere"), std::vector<std::string>{"7Z.DLL"});
  EXPECT_EQ(NamesIn(temp / "_KVSFX00000000000000a6"), std::vector<std::string>{"7Z.DLL"});
  EXPECT_EQ(fs::file_size(run_->out() / "big.txt"), 32u << 20);
}

// A file system without unnamed files: a refused O_TMPFILE makes the stub
// write each file under a hidden name, as it does there.
TEST_F(Leftovers, TheNextRunRemovesAKilledRunsHiddenFileAndNothingElse) {
  const fs::path out = run_->out();
  fs::create_directory(out);
  ASSERT_EQ(::chmod(out.c_str(), 01777), 0);
  // Made by a process that no longer runs, or never ran: no process has an
  // id this high.
  const std::string gone = "7ffffff0";
  const std::string running = [] {
    char id[16];
    std::snprintf(id, sizeof id, "%08x", unsigned(::getpid()));
    return std::string(id);
  }();
  const std::string data = "partial bytes";
  // Each stays: what it is, and what it would take to be taken for stale.
  WriteFileBytes(out / (".~tavro" + running + ".00000001"), data);  // its maker runs
  WriteFileBytes(out / (".~tavro" + gone + ".00000002"), data);     // locked (below)
  HeldLock locked(out / (".~tavro" + gone + ".00000002"));
  ASSERT_TRUE(locked.locked());
  WriteFileBytes(out / (".~tavro" + gone + ".0000000A"), data);   // not the name form
  WriteFileBytes(out / (".~tavro" + gone + ".000000001"), data);  // nor this
  WriteFileBytes(out / ".~tavro-notes.txt", data);
  fs::create_directory(out / (".~tavro" + gone + ".00000003"));  // a folder
  fs::create_symlink(out / ".~tavro-notes.txt", out / (".~tavro" + gone + ".00000004"));  // a link
  AsNobody("echo x >\"$0/.~tavro" + gone + ".00000005\"", out);  // another user's
  const std::vector<std::string> kept = NamesIn(out);

  KillWhileWriting(/*hidden=*/true, RefuseUnnamedFiles);
  if (::testing::Test::HasFatalFailure()) return;
  std::vector<std::string> after_kill = NamesIn(out);
  ASSERT_EQ(after_kill.size(), kept.size() + 1) << "the killed run left no hidden file: " << ::testing::PrintToString(after_kill);
  std::string hidden;
  for (const std::string& name : after_kill)
    if (std::find(kept.begin(), kept.end(), name) == kept.end()) hidden = name;
  EXPECT_EQ(hidden.rfind(".~tavro", 0), 0u) << hidden;
  EXPECT_GT(fs::file_size(out / hidden), 0u);

  ProcessResult next = run_->Run({"/s", "/d", out.string()}, RefuseUnnamedFiles);
  EXPECT_EQ(next.exit_code, 0) << next.err;
  std::vector<std::string> expected = kept;
  expected.push_back("big.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(out), expected);
  EXPECT_EQ(fs::file_size(out / "big.txt"), 32u << 20);
  EXPECT_EQ(ReadFileBytes(out / (".~tavro" + running + ".00000001")), data);
  EXPECT_EQ(NamesIn(run_->temp()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavro::testing
