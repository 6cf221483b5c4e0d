// Stop requests from outside (SIGINT, SIGTERM, SIGHUP) sent to the packed
// stub before, during and after a run: the run stops as Cancel stops it,
// and nothing is left behind: no work folder, no half-written file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "tests/support/process.h"
#include "tests/ui/packed_stub_support.h"

namespace tavro::testing {
namespace {

using std::chrono::milliseconds;

class StopSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  }

  // A packed stub beside (a link to) the big archive.
  std::unique_ptr<PackedStub> NewStub(const std::vector<std::string>& options = {}) {
    auto stub = std::make_unique<PackedStub>();
    fs::create_hard_link(SlowArchive(), stub->archive());
    stub->PackArchive(options);
    return stub;
  }

  static std::string Display() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
  }
};

// Waits up to 20 s for `ready`; false when it never came.
template <typename Predicate>
bool WaitFor(Predicate ready) {
  for (int i = 0; i < 10000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(milliseconds(2));
  }
  return false;
}

// The plug-in copy is loaded: the run has begun.
bool PluginLoaded(int pid) {
  return ReadFileBytes("/proc/" + std::to_string(pid) + "/maps").find("7Z.DLL") != std::string::npos;
}

TEST_F(StopSignalTest, DuringARunEachSignalCancelsAndRemovesTheUnfinishedFile) {
  struct Case {
    int signal;
    bool window;
  } cases[] = {
      {SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true},
  };
  std::unique_ptr<PackedStub> stub = NewStub();
  for (const Case& c : cases) {
    const std::string name = std::string(strsignal(c.signal)) + (c.window ? " in the window" : " without display");
    if (c.window && Display().empty()) continue;
    const fs::path dest = stub->root() / "dest";
    fs::remove_all(dest);
    std::vector<std::string> extra;
    if (c.window) extra.push_back("DISPLAY=" + Display());
    RunningProcess run({stub->setup().string(), "/s", "/d", dest.string()}, stub->Environment(extra));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(WaitFor([&] { return WritingIn(run.pid(), dest.string()); })) << name;
    run.Signal(c.signal);
    ProcessResult result = run.Wait();
    EXPECT_TRUE(result.exited) << name;
    EXPECT_EQ(result.exit_code, 2) << name << ": " << result.err;
    // Neither the file nor anything it was written under is left.
    EXPECT_TRUE(fs::is_empty(dest)) << name;
    EXPECT_TRUE(stub->LeftInTemp().empty()) << name;
  }
}

// Outside a run a signal ends the stub at once: on the destination view
// before the run, on the finish view after it.
TEST_F(StopSignalTest, BeforeAndAfterARunTheWorkFolderGoesAndTheStatusIsTwo) {
  if (Display().empty()) GTEST_SKIP() << "no display for a waiting window";
  std::unique_ptr<PackedStub> stub = NewStub();
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (bool after : {false, true}) {
      const std::string name = std::string(strsignal(signal)) + (after ? " after" : " before");
      const fs::path dest = stub->root() / "dest";
      fs::remove_all(dest);
      std::vector<std::string> arguments = {"/d", dest.string()};
      if (after) arguments.push_back("/a");
      std::vector<std::string> argv = {stub->setup().string()};
      argv.insert(argv.end(), arguments.begin(), arguments.end());
      RunningProcess run(argv, stub->Environment({"DISPLAY=" + Display()}));
      // The work folder; GTK's private data folder lives as long as the process.
      auto work_folder_there = [&] {
        for (const std::string& entry : stub->LeftInTemp())
          if (!entry.starts_with(".tavro-gtk-")) return true;
        return false;
      };
      if (after) {
        // The finish view waits once the plug-in copy is gone again.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(dest / "big.txt") && !work_folder_there(); })) << name;
      } else {
        ASSERT_TRUE(WaitFor(work_folder_there)) << name;
      }
      std::this_thread::sleep_for(milliseconds(300));
      ASSERT_TRUE(run.Running()) << name;
      run.Signal(signal);
      ProcessResult result = run.Wait();
      EXPECT_TRUE(result.exited) << name;
      EXPECT_EQ(result.exit_code, 2) << name;
      EXPECT_TRUE(stub->LeftInTemp().empty()) << name;
      EXPECT_EQ(fs::exists(dest / "big.txt"), after) << name;
    }
  }
}

// A question waiting for its answer is answered as Cancel would answer it.
TEST_F(StopSignalTest, AWaitingOverwriteQuestionIsAnsweredCancel) {
  if (Display().empty()) GTEST_SKIP() << "no display for the waiting question";
  std::unique_ptr<PackedStub> stub = NewStub();
  const fs::path dest = stub->root() / "dest";
  fs::create_directories(dest);
  WriteFileBytes((dest / "big.txt").string(), "old");
  RunningProcess run({stub->setup().string(), "/a", "/q", "/d", dest.string()},
                     stub->Environment({"DISPLAY=" + Display()}));
  ASSERT_TRUE(WaitFor([&] { return PluginLoaded(run.pid()); }));
  // The question comes half a second after the file is met, and waits.
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_TRUE(run.Running());
  run.Signal(SIGTERM);
  ProcessResult result = run.Wait();
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(stub->LeftInTemp().empty());
  EXPECT_EQ(ReadFileBytes((dest / "big.txt").string()), "old");
}

}  // namespace
}  // namespace tavro::testing
