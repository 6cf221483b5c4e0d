// The built Windows stub, packed by the test and started as a script would
// start it: standard error and output are pipes, standard input the NUL
// device. Nobody can answer there, so its messages come on standard error,
// in UTF-8 with the system's line ends, and its exit status
// tells the outcome.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "startup/command_line.h"
#include "tests/app/stub_win32_support.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::TestPackage;

std::string WithSystemLineEnds(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class StubWin32Test : public ::testing::Test {
 protected:
  std::string Pack(const TestPackage& package) {
    const std::string packed = app_ / "Setup Pack.exe";
    testing::WritePackedStub(package, fs::path(packed));
    return packed;
  }

  testing::ProcessResult Run(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing::RunProcess(argv, nullptr, testing::EnvironmentWithTemp(fs::path(temp_.path())));
  }

  TempFolder app_, temp_;
};

TEST_F(StubWin32Test, MessagesGoToStandardErrorWithTheExitStatus) {
  TestPackage broken = TestPackage::Standard();
  broken.blocks[0] = testing::LanguageBlockWithLength("", 2);
  const std::string usage = UsageMessage("Setup Pack.exe");
  // Where no window is shown the usage goes to standard output; a failure
  // says its cause in a line before the message.
  const struct {
    const char* name;
    TestPackage package;
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {"usage /?", TestPackage::Standard(), {"/?"}, 0, usage + "\r\n", ""},
      {"usage -h", TestPackage::Standard(), {"-h"}, 0, usage + "\r\n", ""},
      {"usage --help", TestPackage::Standard(), {"--help"}, 0, usage + "\r\n", ""},
      {"no archive", TestPackage::Standard(), {"/s"}, 1, "",
       "Tavro: no archive at " + (fs::path(app_.path()) / "Test.7z").string() + "\n" +
           testing::UnattendedMessage("Tavro", "The file archive part of Test Product is missing.  You need all parts "
                                               "in the same folder in order to extract Test Product.  Please download "
                                               "all parts.")},
      {"broken package", broken, {}, 1, "",
       "Tavro: language block 1 (at offset 955,392) is damaged: its length is shorter than its header\n"
       "Tavro: An error occurred while opening Tavro SFX.\n"},
  };
  for (const auto& c : cases) {
    const testing::ProcessResult result = Run(Pack(c.package), c.arguments);
    ASSERT_TRUE(result.exited) << c.name;
    EXPECT_EQ(result.exit_code, c.status) << c.name;
    EXPECT_EQ(result.err, WithSystemLineEnds(c.err)) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(temp_.Entries(), std::vector<std::string>()) << c.name << ": the work folder is left";
  }
}

// The stub as it was built: its own headers tell that nothing is appended.
TEST_F(StubWin32Test, WithoutAPackageItSaysSo) {
  const std::string plain = app_ / "plain.exe";
  fs::copy_file(testing::WindowsStub(), fs::path(plain));
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"/?"}}) {
    const testing::ProcessResult result = Run(plain, arguments);
    EXPECT_EQ(result.exit_code, 1) << arguments.size();
    EXPECT_EQ(result.err, WithSystemLineEnds("Tavro: No package is appended to this program; tavro-pack makes one "
                                             "from it (tavro-pack --archive NAME.7z -o SETUP).\n"))
        << arguments.size();
    EXPECT_EQ(temp_.Entries(), std::vector<std::string>()) << arguments.size();
  }
}

}  // namespace
}  // namespace tavro
