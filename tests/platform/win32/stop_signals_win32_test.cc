// Stop requests from the console under Wine. Each case runs in a child (this
// program again, with one case named in its environment) that has a console
// of its own and sends the console's Ctrl-C to itself; the parent sees its
// exit status and what is left of its work folder. (Wine's console sends no
// other event: Ctrl-Break and the console's closing take the same way
// through the handler but cannot be sent here.)
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/stop_signals.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;

constexpr char kCaseVariable[] = "TAVRO_STOP_CASE";
constexpr char kFolderVariable[] = "TAVRO_STOP_FOLDER";

// The child's exit statuses besides the stopped one.
constexpr int kNotStopped = 10;
constexpr int kNotWoken = 13;
constexpr int kFlagNotSet = 14;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void Interrupt() { GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0); }

// A request that is held must wake a waiting loop within this time.
bool Woken() {
  return WaitForSingleObject(reinterpret_cast<HANDLE>(stop_signals::WakeHandle()), 5000) == WAIT_OBJECT_0 &&
         stop_signals::Requested();
}

[[noreturn]] void RunChildCase(const std::string& name) {
  FreeConsole();
  AllocConsole();
  SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl-C is not ignored, whoever started us
  const std::string folder = Variable(kFolderVariable);
  stop_signals::Install(U16(folder + "\\7Z.DLL"), U16(folder));
  if (name == "interrupt") {
    Interrupt();
  } else if (name == "held interrupt") {
    stop_signals::StopHold hold;
    Interrupt();
    std::exit(Woken() ? 0 : kNotWoken);
  } else if (name == "held interrupt with a run's flag") {
    stop_signals::StopHold hold;
    std::atomic<bool> flag{false};
    stop_signals::StopFlag watched(&flag);
    Interrupt();
    // The handler sets the flag before it wakes the loop.
    std::exit(!Woken() ? kNotWoken : flag ? 0 : kFlagNotSet);
  } else if (name == "second interrupt") {
    stop_signals::StopHold hold;
    Interrupt();
    if (!Woken()) std::exit(kNotWoken);
    Interrupt();
  } else if (name == "after the run") {
    { stop_signals::StopHold hold; }
    Interrupt();
  }
  Sleep(5000);
  std::exit(kNotStopped);
}

struct Outcome {
  int status = -1;
  bool copy_left = false, folder_left = false;
};

Outcome RunCase(const std::string& name) {
  testing::TempFolder temp;
  const fs::path folder = fs::path(temp.path()) / "work";
  fs::create_directory(folder);
  testing::WriteFileBytes(folder / "7Z.DLL", "image");
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableA(kCaseVariable, name.c_str());
  SetEnvironmentVariableA(kFolderVariable, folder.string().c_str());
  const testing::ProcessResult result =
      testing::RunProcess({fs::path(self).string(), "--gtest_filter=StopSignalsChild.Run"});
  SetEnvironmentVariableA(kCaseVariable, nullptr);
  return {result.exit_code, testing::FileExists(folder / "7Z.DLL"), testing::FileExists(folder)};
}

TEST(StopSignalsChild, Run) {
  const std::string name = Variable(kCaseVariable);
  if (name.empty()) GTEST_SKIP() << "runs only as a child of the cases below";
  RunChildCase(name);
}

TEST(StopSignalsWin32, OutsideARunARequestEndsAtOnceAndRemovesTheWorkFolder) {
  for (const char* name : {"interrupt", "after the run", "second interrupt"}) {
    const Outcome outcome = RunCase(name);
    EXPECT_EQ(outcome.status, stop_signals::kStoppedStatus) << name;
    EXPECT_FALSE(outcome.copy_left) << name;
    EXPECT_FALSE(outcome.folder_left) << name;
  }
}

TEST(StopSignalsWin32, DuringARunARequestIsHeldAndWakesTheLoop) {
  for (const char* name : {"held interrupt", "held interrupt with a run's flag"}) {
    const Outcome outcome = RunCase(name);
    EXPECT_EQ(outcome.status, 0) << name;
    EXPECT_TRUE(outcome.copy_left) << name;
  }
}

}  // namespace
}  // namespace tavro
