// The run command of a real Windows package: after a silent run the stub
// starts it through the shell from the destination, with the parameters the
// command names and those "/#" adds, waiting for it with /w. The command is
// a small program that records what it got.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/engine_test_support.h"
#include "tests/support/process.h"
#include "tests/tools/win32/windows_package_support.h"

namespace tavro::testing {
namespace {

class RunCommandTest : public WindowsPackageFixture {
 protected:
  // The record once the program has written it; empty after half a minute.
  static std::string RecordIn(const fs::path& folder) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(folder / "record.txt") && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ReadFileBytes(folder / "record.txt");
  }
};

TEST_F(RunCommandTest, StartsFromTheDestinationWithItsParameters) {
  Put(source_ / "readme.txt", "read me");
  fs::create_directories(source_ / "app dir");
  fs::copy_file(fs::path(TAVRO_RECORD_ARGUMENTS), source_ / "app dir" / "record.exe");
  const fs::path package = work_ / "Setup.exe";
  const fs::path temp = work_ / "temp";
  fs::create_directories(temp);
  ASSERT_TRUE(PackWith(TAVRO_WINDOWS_STUB, package, "set.7z",
                       "--from " + Quote(source_) + " --run " + ShArg(R"("app dir\record.exe" first "two words")")));
  const struct {
    const char* name;
    std::vector<std::wstring> switches;
    int status;
  } cases[] = {
      {"waited for", {L"/w"}, 23},
      {"started", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path destination = work_ / c.name;
    std::vector<std::wstring> arguments = {L"/s", L"/d", destination.native()};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    arguments.insert(arguments.end(), {L"/#", L"third"});
    const ProcessResult run = RunWindows(package, arguments, temp);
    EXPECT_EQ(run.exit_code, c.status) << run.err;
    const fs::path folder = destination / "app dir";
    EXPECT_EQ(RecordIn(folder), folder.string() + "\nfirst\ntwo words\nthird\n");
    EXPECT_TRUE(fs::is_empty(temp));
  }
}

}  // namespace
}  // namespace tavro::testing
