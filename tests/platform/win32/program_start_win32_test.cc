// Arguments handed to a started program as one command-line text, read back
// by the system's own parser.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/win32/argument_quoting.h"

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

}  // namespace
}  // namespace tavro
