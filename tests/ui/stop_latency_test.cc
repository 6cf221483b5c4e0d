// A stop requested amid one large item: 4 GiB of zeros, which the plug-in
// makes from a few hundred KB of archive without reading more of it for
// long, so that only the output stream can see the stop in time. Each way
// of asking (a signal without and with the window, Escape, the Cancel
// button) ends the packed stub well within a second with status 2, leaves
// the file that stood at the item's name as it was and nothing beside it,
// and says nothing of a failed write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/ui/packed_stub_support.h"

namespace tavro::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr char kItem[] = "zeros.bin";
constexpr uint64_t kItemSize = uint64_t(4) << 30;

// zeros.7z with one item, kItemSize zero bytes: made once per test program
// from a sparse file (about a second's work).
const fs::path& ZerosArchive() {
  static TempFolder* folder = nullptr;
  static fs::path archive;
  if (folder != nullptr) return archive;
  folder = new TempFolder();  // lives as long as the test program
  const std::string command = "cd " + ShellQuoted(folder->path()) + " && truncate -s " + std::to_string(kItemSize) +
                              " " + kItem + " && 7z a -bso0 -bsp0 -mx=1 -mmt=8 zeros.7z " + kItem + " >/dev/null";
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
  std::printf("[ zeros.7z ] made in %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count()));
  fs::remove(*folder / kItem);
  archive = *folder / "zeros.7z";
  return archive;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Bytes of an old file that no extraction writes.
std::string OldBytes() {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>('A' + (i * 7) % 53);
  return bytes;
}

class StopLatencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  }

  // Runs xdotool on the private display; true when it succeeded.
  bool XDoTool(const std::string& arguments) {
    return Shell("DISPLAY=" + display_.name() + " xdotool " + arguments + " >/dev/null 2>&1") == 0;
  }

  // The stub's window, focused; empty when it never showed.
  std::string FocusedWindow() {
    for (int i = 0; i < 100; ++i) {
      const std::string window = CommandOutput("DISPLAY=" + display_.name() +
                                               " xdotool search --onlyvisible --name '^" + kPackedProduct +
                                               "$' 2>/dev/null | head -n 1");
      if (!window.empty() && XDoTool("windowfocus --sync " + window)) return window.substr(0, window.find('\n'));
      std::this_thread::sleep_for(milliseconds(100));
    }
    return {};
  }

  PrivateDisplay display_;
};

TEST_F(StopLatencyTest, AStopAmidALargeItemEndsTheRunAtOnceAndKeepsTheOldFile) {
  enum class Way { kSignal, kKey, kClick };
  const struct Case {
    const char* name;
    bool window;
    Way way;
    int signal;       // kSignal
    const char* key;  // kKey
  } cases[] = {
      {"SIGINT", false, Way::kSignal, SIGINT, nullptr},
      {"SIGTERM", false, Way::kSignal, SIGTERM, nullptr},
      {"SIGHUP", false, Way::kSignal, SIGHUP, nullptr},
      {"SIGINT in the window", true, Way::kSignal, SIGINT, nullptr},
      {"SIGTERM in the window", true, Way::kSignal, SIGTERM, nullptr},
      {"SIGHUP in the window", true, Way::kSignal, SIGHUP, nullptr},
      {"Escape", true, Way::kKey, 0, "Escape"},
      // Cancel is the progress view's default button.
      {"Enter on Cancel", true, Way::kKey, 0, "Return"},
      {"a click on Cancel", true, Way::kClick, 0, nullptr},
  };
  const bool windows = !display_.name().empty() && Shell("command -v xdotool >/dev/null") == 0;
  if (!windows && DisplayRequired()) ADD_FAILURE() << "no private display or no xdotool for the window's cases";

  PackedStub stub;
  fs::create_hard_link(ZerosArchive(), stub.archive());
  stub.PackArchive({"--overwrite", "overwrite"});
  const fs::path dest = stub.root() / "dest";
  const std::string old = OldBytes();
  struct Latency {
    std::string name;
    long long ms;         // from the request to the stub's end
    long long askingMs;   // of which the request itself took
  };
  std::vector<Latency> latencies;

  for (const Case& c : cases) {
    if (c.window && !windows) continue;
    fs::remove_all(dest);
    fs::create_directories(dest);
    WriteFileBytes((dest / kItem).string(), old);
    std::vector<std::string> argv = {stub.setup().string(), c.window ? "/a" : "/s", "/d", dest.string()};
    RunningProcess run(argv, stub.Environment(c.window ? std::vector<std::string>{"DISPLAY=" + display_.name()}
                                                       : std::vector<std::string>{}));
    ASSERT_TRUE(run.started()) << c.name;
    std::string window;
    if (c.way != Way::kSignal) {
      window = FocusedWindow();
      ASSERT_FALSE(window.empty()) << c.name << ": the window never showed";
      // The pointer waits over Cancel (400,272, 83 x 25), so that only the
      // click is timed.
      if (c.way == Way::kClick) {
        ASSERT_TRUE(XDoTool("mousemove --window " + window + " 441 284")) << c.name;
      }
    }
    // Well into the item: its bytes have been going to disk for a while.
    for (int i = 0; i < 10000 && !WritingIn(run.pid(), dest.string()); ++i) {
      std::this_thread::sleep_for(milliseconds(2));
    }
    ASSERT_TRUE(WritingIn(run.pid(), dest.string())) << c.name;
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_TRUE(run.Running()) << c.name << ": the run ended before the stop";

    const Clock::time_point asked = Clock::now();
    switch (c.way) {
      case Way::kSignal:
        run.Signal(c.signal);
        break;
      case Way::kKey:
        EXPECT_TRUE(XDoTool("key --clearmodifiers " + std::string(c.key))) << c.name;
        break;
      case Way::kClick:
        EXPECT_TRUE(XDoTool("click 1")) << c.name;
        break;
    }
    // xdotool's own start and round trip count in: the figure is an upper bound.
    const Clock::time_point sent = Clock::now();
    ProcessResult result = run.Wait();
    const long long ms = std::chrono::duration_cast<milliseconds>(Clock::now() - asked).count();
    latencies.push_back({c.name, ms, std::chrono::duration_cast<milliseconds>(sent - asked).count()});

    // Generous against a busy machine; the figures printed below are the point.
    EXPECT_LT(ms, 1000) << c.name;
    EXPECT_TRUE(result.exited) << c.name;
    EXPECT_EQ(result.exit_code, 2) << c.name << ": " << result.err;
    EXPECT_EQ(ReadFileBytes((dest / kItem).string()), old) << c.name;
    // No hidden file, nothing cut short beside it.
    EXPECT_EQ(TreeOf(dest).size(), 1u) << c.name;
    EXPECT_TRUE(stub.LeftInTemp().empty()) << c.name;
    // Cancelled, as Cancel reports it: no fault line and no message.
    EXPECT_EQ(result.err.find(dest.string()), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(result.err.find(LanguageText("01-english.txt", 33)), std::string::npos) << c.name << ": " << result.err;
  }
  for (const Latency& latency : latencies)
    std::printf("[ stop ] %-24s %5lld ms (asking: %lld ms)\n", latency.name.c_str(), latency.ms, latency.askingMs);
}

}  // namespace
}  // namespace tavro::testing
