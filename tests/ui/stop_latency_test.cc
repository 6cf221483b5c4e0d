// A stop requested amid one large item: 1 or 4 GiB of zeros, which the
// plug-in makes from a few hundred KB of archive without reading more of it
// for long, so that only the output stream can see the stop in time. Each way
// of asking (a signal without and with the window, Escape, the Cancel
// button) ends the packed stub well within a second with status 2, leaves
// the file that stood at the item's name as it was and nothing beside it,
// and says nothing of a failed write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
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
constexpr int kGiB = 30;  // a shift

// An archive of one item, kItem, of (1 << shift) zero bytes, made from a
// sparse file once per test program (4 GiB: about a second's work, more on
// a busy machine). The plug-in reads 1 GiB's few hundred KB of archive in
// one go, 4 GiB's in a few reads over the item.
const fs::path& ZerosArchive(int shift) {
  static TempFolder* folder = new TempFolder();  // lives as long as the test program
  static std::map<int, fs::path> archives;
  fs::path& archive = archives[shift];
  if (!archive.empty()) return archive;
  const fs::path made = fs::path(folder->path()) / ("zeros-" + std::to_string(shift) + ".7z");
  const std::string command = "cd " + ShellQuoted(folder->path()) + " && truncate -s " +
                              std::to_string(uint64_t(1) << shift) + " " + kItem + " && 7z a -bso0 -bsp0 -mx=1 -mmt=8 " +
                              made.filename().string() + " " + kItem + " >/dev/null && rm " + kItem;
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
  std::printf("[ %s ] %ju bytes, made in %lld ms\n", made.filename().c_str(), uintmax_t(fs::file_size(made)),
              static_cast<long long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count()));
  archive = made;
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
    return Shell("DISPLAY=" + display_.name() + " timeout 10 xdotool " + arguments + " >/dev/null 2>&1") == 0;
  }

  // The stub's window, focused; empty when none took the focus within 20 s.
  // GTK may give several X windows the caption, and one may vanish between
  // the search and the focus, so each visible one is tried.
  std::string FocusedWindow() {
    for (int i = 0; i < 100; ++i) {
      std::istringstream windows(CommandOutput("DISPLAY=" + display_.name() +
                                               " xdotool search --onlyvisible --name '^" + kPackedProduct +
                                               "$' 2>/dev/null"));
      for (std::string window; std::getline(windows, window);)
        if (!window.empty() && XDoTool("windowfocus --sync " + window)) return window;
      std::this_thread::sleep_for(milliseconds(200));
    }
    return {};
  }

  PrivateDisplay display_;
};

TEST_F(StopLatencyTest, AStopAmidALargeItemEndsTheRunAtOnceAndKeepsTheOldFile) {
  enum class Way { kSignal, kKey, kClick };
  const struct Case {
    const char* name;
    int shift;  // the item's size
    bool window;
    Way way;
    int signal;       // kSignal
    const char* key;  // kKey
  } cases[] = {
      {"SIGINT", 2 + kGiB, false, Way::kSignal, SIGINT, nullptr},
      {"SIGTERM", 2 + kGiB, false, Way::kSignal, SIGTERM, nullptr},
      {"SIGHUP", 2 + kGiB, false, Way::kSignal, SIGHUP, nullptr},
      {"SIGINT in the window", 2 + kGiB, true, Way::kSignal, SIGINT, nullptr},
      {"SIGTERM in the window", 2 + kGiB, true, Way::kSignal, SIGTERM, nullptr},
      {"SIGHUP in the window", 2 + kGiB, true, Way::kSignal, SIGHUP, nullptr},
      {"Escape", 2 + kGiB, true, Way::kKey, 0, "Escape"},
      // Cancel is the progress view's default button.
      {"Enter on Cancel", 2 + kGiB, true, Way::kKey, 0, "Return"},
      {"a click on Cancel", 2 + kGiB, true, Way::kClick, 0, nullptr},
      // All of the archive read before the first byte is written: nothing
      // but the writes can see the stop.
      {"SIGINT", 0 + kGiB, false, Way::kSignal, SIGINT, nullptr},
      {"SIGTERM", 0 + kGiB, false, Way::kSignal, SIGTERM, nullptr},
      {"SIGHUP", 0 + kGiB, false, Way::kSignal, SIGHUP, nullptr},
      {"Escape", 0 + kGiB, true, Way::kKey, 0, "Escape"},
  };
  const bool windows = !display_.name().empty() && Shell("command -v xdotool >/dev/null") == 0;
  if (!windows && DisplayRequired()) ADD_FAILURE() << "no private display or no xdotool for the window's cases";

  std::map<int, std::unique_ptr<PackedStub>> stubs;
  const std::string old = OldBytes();
  struct Latency {
    std::string name;
    long long ms;        // from the request to the stub's end
    long long askingMs;  // of which the request itself took
  };
  std::vector<Latency> latencies;

  for (const Case& base : cases) {
    if (base.window && !windows) continue;
    const std::string label = std::string(base.name) + ", " + std::to_string(1 << (base.shift - kGiB)) + " GiB";
    Case c = base;
    c.name = label.c_str();
    std::unique_ptr<PackedStub>& stub_made = stubs[c.shift];
    if (stub_made == nullptr) {
      stub_made = std::make_unique<PackedStub>();
      fs::create_hard_link(ZerosArchive(c.shift), stub_made->archive());
      stub_made->PackArchive({"--overwrite", "overwrite"});
    }
    PackedStub& stub = *stub_made;
    const fs::path dest = stub.root() / "dest";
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
      ASSERT_FALSE(window.empty()) << c.name << ": the window never took the focus; the stub "
                                   << (run.Running() ? "runs" : "has ended");
      // The pointer waits over Cancel (400,272, 83 x 25), so that only the
      // click is timed.
      if (c.way == Way::kClick) {
        ASSERT_TRUE(XDoTool("mousemove --window " + window + " 441 284")) << c.name;
      }
    }
    // Into the item: its bytes have been going to disk for a while.
    for (int i = 0; i < 10000 && !WritingIn(run.pid(), dest.string()); ++i) {
      std::this_thread::sleep_for(milliseconds(2));
    }
    ASSERT_TRUE(WritingIn(run.pid(), dest.string())) << c.name;
    std::this_thread::sleep_for(milliseconds(150));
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
    std::printf("[ stop ] %-30s %5lld ms (asking: %lld ms)\n", latency.name.c_str(), latency.ms, latency.askingMs);
}

}  // namespace
}  // namespace tavro::testing
