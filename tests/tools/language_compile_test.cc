// The language build step: good sources compile to the packer's form, and
// each kind of slip in a source fails with a message that names it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/support/process.h"
#include "tools/languages/language_texts.h"

namespace tavro {
namespace {

using ::testing::HasSubstr;
using testing::ProcessResult;
using testing::ReadFileBytes;

const std::string kCompiler =
    std::string(TAVRO_BINARY_DIR) + "/tools/languages/tavro-compile-languages";
const std::string kSources = std::string(TAVRO_SOURCE_DIR) + "/tools/languages";

std::string Source(const std::string& name) { return ReadFileBytes(kSources + "/" + name); }

// Replaces the first match of `pattern` (one line, multiline mode) in `text`.
std::string Edit(const std::string& text, const std::string& pattern, const std::string& with) {
  return std::regex_replace(text, std::regex(pattern, std::regex::multiline), with,
                            std::regex_constants::format_first_only);
}

class LanguageCompile : public ::testing::Test {
 protected:
  ProcessResult Compile(const std::map<std::string, std::string>& files) {
    std::vector<std::string> argv = {kCompiler, folder_ / "out"};
    for (const auto& [name, text] : files) {
      testing::WriteFileBytes(folder_ / name, text);
      argv.push_back(folder_ / name);
    }
    return testing::RunProcess(argv);
  }
  testing::TempFolder folder_;
};

TEST_F(LanguageCompile, GoodSourcesGiveOneFileEachWith67Strings) {
  std::filesystem::create_directory(folder_ / "out");
  testing::WriteFileBytes(folder_ / "out/09.lang", "left over from an earlier build");
  ProcessResult run = Compile(
      {{"01-english.txt", Source("01-english.txt")}, {"03-german.txt", Source("03-german.txt")}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(testing::FileExists(folder_ / "out/09.lang")) << "stale languages are removed";
  std::string why;
  auto english = languages::ReadCompiledLanguage(ReadFileBytes(folder_ / "out/01.lang"), &why);
  ASSERT_TRUE(english.has_value()) << why;
  EXPECT_EQ(english->index, 1);
  EXPECT_EQ(english->language_id, "0409");
  ASSERT_EQ(english->strings.size(), 67u);
  EXPECT_EQ(english->strings[45], "Extracting: ") << "\\x20 unescaped";
  EXPECT_THAT(english->strings[63], HasSubstr("\r\n")) << "\\r\\n unescaped";
  EXPECT_EQ(english->strings[66], "");
  auto german = languages::ReadCompiledLanguage(ReadFileBytes(folder_ / "out/03.lang"), &why);
  ASSERT_TRUE(german.has_value()) << why;
  EXPECT_EQ(german->language_id, "0407");
}

struct SlipCase {
  const char* name;
  std::string pattern;
  std::string replacement;
  std::string message;
};

class LanguageSlip : public LanguageCompile, public ::testing::WithParamInterface<SlipCase> {};

TEST_P(LanguageSlip, FailsTheBuildWithAClearMessage) {
  const SlipCase& c = GetParam();
  const std::string german = Source("03-german.txt");
  const std::string broken = Edit(german, c.pattern, c.replacement);
  ASSERT_NE(broken, german) << "the edit must change the file";
  ProcessResult run =
      Compile({{"01-english.txt", Source("01-english.txt")}, {"03-german.txt", broken}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("03-german.txt:"));
  EXPECT_THAT(run.err, HasSubstr(c.message));
  EXPECT_FALSE(testing::FileExists(folder_ / "out/01.lang")) << "nothing compiled on a failure";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageSlip,
    ::testing::Values(
        SlipCase{"MissingId", "^40 = .*\n", "", "id 41 where id 40 was expected; id 40 missing"},
        SlipCase{"WrongOrder", "^(41 = .*)\n(42 = .*)\n", "$2\n$1\n", "id 42 where id 41"},
        SlipCase{"Truncated", "^60 = (.|\n)*", "", "ids 60 to 67 are missing"},
        SlipCase{"PastTheLastId", "^67 =.*", "67 =\n68 = extra", "id 68 is past the last id, 67"},
        SlipCase{"PlaceholderLost", "^(42 = .*)%Tavro Product%", "$1Produkt",
                 "id 42 lacks \"%Tavro Product%\""},
        SlipCase{"PlaceholderAdded", "^(39 = .*)", "$1 %Tavro Product%",
                 "id 39 holds \"%Tavro Product%\""},
        SlipCase{"UndefinedReplaced", "^12 = .*", "12 = zwölf", "id 12 must be {undefined}"},
        SlipCase{"EmptyFilled", "^66 =.*", "66 = x", "id 66 must be empty"},
        SlipCase{"AcceleratorLost", "^6 = &", "6 = ", "id 6 needs exactly one accelerator mark"},
        SlipCase{"UnknownEscape", "^(21 = .*)", "$1\\q", "unknown escape \\q"},
        SlipCase{"TrailingBlank", "^(21 = .*)", "$1 ", "text ends in a blank"},
        SlipCase{"CarriageReturn", "^(21 = .*)", "$1\r", "carriage return"},
        SlipCase{"NulEscape", "^(21 = .*)", "$1\\x00", "\\x00 would split the string"},
        SlipCase{"NotUtf8", "^(21 = .*)", "$1\\xff", "not valid UTF-8"},
        SlipCase{"WrongCodePage", "^code-page = .*", "code-page = WINDOWS-1251",
                 "is not the code page of language 3 (German), 1252"},
        SlipCase{"NotInItsCodePage", "^(21 = .*)", "$1 日本", "cannot encode"},
        SlipCase{"WrongLanguageId", "^language-id = .*", "language-id = 0409",
                 "language-id 0409 is not a language id of language 3 (German)"},
        SlipCase{"UpperCaseLanguageId", "^language-id = .*", "language-id = 0C07",
                 "four hexadecimal digits in lower case"},
        SlipCase{"IndexNotTheFileName", "^index = .*", "index = 4", "does not match the file name"},
        SlipCase{"HeaderMissing", "^language-id = .*\n", "", "header key \"language-id\" missing"},
        SlipCase{"HeaderAfterTexts", "^(7 = .*)", "$1\nindex = 3", "after the texts"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageCompile, JapaneseNamesTheProductOnlyInTheMissingArchiveMessage) {
  ProcessResult good = Compile({{"01-english.txt", Source("01-english.txt")},
                                {"06-japanese.txt", Source("06-japanese.txt")}});
  EXPECT_EQ(good.exit_code, 0) << good.err;
}

TEST_F(LanguageCompile, WithoutEnglishNothingCompiles) {
  ProcessResult run = Compile({{"03-german.txt", Source("03-german.txt")}});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("English texts (index 1, 01-english.txt) are missing"));
}

}  // namespace
}  // namespace tavro
