// Programs started through the shell: the arguments handed over as one
// command-line text and read back by the system's own parser, and a real
// program that records what it got.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/argument_quoting.h"
#include "platform/window.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

// What CommandLineToArgvW reads from "program " + `line`, without the program.
std::vector<std::u16string> ReadBack(const std::u16string& line) {
  const std::wstring text = L"program.exe " + std::wstring(line.begin(), line.end());
  int count = 0;
  wchar_t** parsed = CommandLineToArgvW(text.c_str(), &count);
  std::vector<std::u16string> arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring a = parsed[i];
    arguments.emplace_back(a.begin(), a.end());
  }
  LocalFree(parsed);
  return arguments;
}

TEST(ArgumentQuoting, TheSystemReadsEveryArgumentBack) {
  const std::vector<std::vector<std::u16string>> cases = {
      {u"/silent"},
      {u"two words", u"plain"},
      {u""},
      {u"a", u"", u"b"},
      {u"say \"hi\""},
      {u"C:\\Program Files\\"},
      {u"back\\\\slashes\\\\"},
      {u"\\\"quoted\\\""},
      {u"tab\there", u"new\nline"},
      {u"ends with \\"},
      {u"\u65e5\u672c \u05e9\u05dc\u05d5\u05dd", u"\U0001F600"},
      {u"&|<>^%PATH%"},
  };
  for (const auto& arguments : cases) {
    const std::u16string line = win32::QuotedArguments(arguments);
    EXPECT_EQ(ReadBack(line), arguments) << std::string(line.begin(), line.end());
  }
}

TEST(ArgumentQuoting, PlainArgumentsStayAsTheyAre) {
  EXPECT_EQ(win32::QuotedArguments({u"/a", u"-x", u"C:\\dir\\file.txt"}), u"/a -x C:\\dir\\file.txt");
  EXPECT_EQ(win32::QuotedArguments({}), u"");
}

namespace fs = std::filesystem;

std::u16string U16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

std::string Utf8(const std::u16string& text) { return testing::Utf8(std::wstring(text.begin(), text.end())); }

// The recording program copied into a folder whose name and its own hold
// blanks, as a destination folder may.
class StartedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(temp_.path()) / "run folder";
    fs::create_directory(folder_);
    program_ = folder_ / "record arguments.exe";
    fs::copy_file(fs::path(TAVRO_RECORD_ARGUMENTS), program_);
  }

  // The record once the program has written it; empty after half a minute.
  std::string Record() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(folder_ / "record.txt") && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return testing::ReadFileBytes(folder_ / "record.txt");
  }

  std::string Expected(const std::vector<std::u16string>& arguments) {
    std::string record = folder_.string() + "\n";
    for (const std::u16string& a : arguments) record += Utf8(a) + "\n";
    return record;
  }

  testing::TempFolder temp_;
  fs::path folder_, program_;
};

const std::vector<std::u16string> kArguments = {u"plain", u"two words", u"say \"hi\"", u"ends with \\", u"",
                                                u"\u05e9\u05dc\u05d5\u05dd"};

TEST_F(StartedProgramTest, StartedProgramGetsItsArgumentsInItsFolder) {
  std::string problem;
  ASSERT_TRUE(window::StartProgram(U16(program_.wstring()), kArguments, U16(folder_.wstring()), &problem)) << problem;
  EXPECT_EQ(Record(), Expected(kArguments));
}

TEST_F(StartedProgramTest, ProgramWaitedForGivesItsExitStatus) {
  std::string problem;
  const std::optional<int> status =
      window::RunProgram(U16(program_.wstring()), kArguments, U16(folder_.wstring()), &problem);
  ASSERT_TRUE(status.has_value()) << problem;
  EXPECT_EQ(*status, 23);
  // Ended, so its record is there already.
  EXPECT_EQ(testing::ReadFileBytes(folder_ / "record.txt"), Expected(kArguments));
}

TEST_F(StartedProgramTest, AMissingProgramIsNamedAsAProblem) {
  const std::u16string missing = U16((folder_ / "missing.exe").wstring());
  std::string problem;
  EXPECT_FALSE(window::StartProgram(missing, {}, U16(folder_.wstring()), &problem));
  EXPECT_FALSE(problem.empty());
  problem.clear();
  EXPECT_FALSE(window::RunProgram(missing, {}, U16(folder_.wstring()), &problem).has_value());
  EXPECT_FALSE(problem.empty());
}

}  // namespace
}  // namespace tavro
