#include "startup/language_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "startup/sfx_run.h"

namespace tavro {
namespace {

class LanguageTableTest : public ::testing::Test {
 protected:
  void SetUp() override { run_ = std::make_unique<SfxRun>(); }

  void Parse(const std::string& body, int language) {
    // As the reader hands it over: the body, then a zero byte.
    ParseLanguageBlock(run_->LangStrings, reinterpret_cast<const uint8_t*>(body.c_str()), uint32_t(body.size()),
                       language);
  }

  std::unique_ptr<SfxRun> run_;
};

struct SplitCase {
  std::string body;
  std::vector<std::string> strings;  // ids 1, 2, ...; every later id stays empty
};

TEST_F(LanguageTableTest, ParseSplitsAtEachNulAndOnceMoreAtTheEnd) {
  const SplitCase cases[] = {
      {std::string("A\0B", 3), {"A", "B"}},
      {std::string("A\0", 2), {"A", ""}},
      {"", {""}},
      {std::string("\0\0", 2), {"", "", ""}},
      {std::string("0409{undefined}\0&Next >", 23), {"0409{undefined}", "&Next >"}},
  };
  for (const SplitCase& c : cases) {
    SetUp();
    run_->LangStrings[1].fill("stale");
    Parse(c.body, 2);
    for (size_t id = 1; id <= 100; ++id) {
      const std::string expected = id <= c.strings.size() ? c.strings[id - 1] : "stale";
      EXPECT_EQ(run_->LangStrings[1][id - 1], expected) << "id " << id;
    }
    EXPECT_EQ(run_->LangStrings[0][0], "");  // other rows untouched
  }
}

TEST_F(LanguageTableTest, ParseStopsAtTheTablesEdges) {
  Parse(std::string(150, '\0'), 1);  // 151 strings: ids past 100 dropped
  Parse("A", 0);
  Parse("A", 33);
  for (const TLangRow& row : run_->LangStrings)
    for (const std::string& text : row) EXPECT_EQ(text, "");
}

TEST_F(LanguageTableTest, YearRule) {
  const std::pair<std::string, std::string> cases[] = {
      {"(c) 2008 Someone", "(c) 2010 Someone"},
      {"2007, 2009 and 2008", "2010, 2010 and 2010"},
      {"20082008", "20102010"},
      {"220099", "220109"},
      {"2010 2006 200", "2010 2006 200"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ApplyYearRule(in), out) << in;
  Parse(std::string("x\0Credits 2007-2009", 19), 1);
  EXPECT_EQ(run_->LangStrings[0][1], "Credits 2010-2010");
}

TEST_F(LanguageTableTest, LocaleChoiceCoversEveryListedId) {
  const std::pair<int, std::vector<std::string>> table[] = {
      {2, {"0406"}},
      {3, {"0407", "0807", "0c07", "1007", "1407"}},
      {4, {"040c", "080c", "0c0c", "100c", "140c"}},
      {5, {"0410", "0810"}},
      {6, {"0411"}},
      {7, {"0412", "0812"}},
      {8, {"0413", "0813"}},
      {9, {"0416", "0816"}},
      {10, {"041d", "081d"}},
      {11, {"0804", "1004"}},
      {12, {"0404", "0c04"}},
      {13, {"0c0a", "040a", "080a", "100a", "140a", "180a", "1c0a", "200a", "240a", "280a", "2c0a",
            "300a", "340a", "380a", "3c0a", "400a", "440a", "480a", "4c0a", "500a"}},
      {14, {"0414", "0814"}},
      {15, {"040b"}},
      {16, {"0401", "0801", "0c01", "1001", "1401", "1801", "1c01", "2001", "2401", "2801", "2c01",
            "3001", "3401", "3801", "3c01", "4001"}},
      {17, {"0402"}}, {18, {"0405"}}, {19, {"0425"}}, {20, {"0408"}}, {21, {"040d"}},
      {22, {"041a"}}, {23, {"040e"}}, {24, {"0427"}}, {25, {"0426"}}, {26, {"0415"}},
      {27, {"0418"}}, {28, {"0419"}}, {29, {"041b"}}, {30, {"0424"}}, {31, {"041f"}},
      {32, {"0422"}},
      // English: the default, upper-case letters, near misses.
      {1, {"0409", "0809", "", "040C", "0C07", "0407 ", "407", "00407", "1404", "0000"}},
  };
  for (const auto& [index, ids] : table) {
    for (const std::string& id : ids) {
      SetUp();
      ChooseLanguage(*run_, id);
      EXPECT_EQ(run_->LangIndex, index) << "id \"" << id << "\"";
      EXPECT_EQ(run_->RightToLeft, index == 16 || index == 21) << id;
      EXPECT_EQ(run_->JapaneseWordOrder, index == 6) << id;
    }
  }
}

TEST_F(LanguageTableTest, ProductNameGoesIntoTheChosenRowOnly) {
  const std::string archive_error =
      "The file archive part of %Tavro Product% is missing.  You need all parts in the same folder "
      "in order to extract %Tavro Product%.  Please download all parts.";
  run_->LangStrings[0][37] = archive_error;
  run_->LangStrings[2][37] = "Teil von %Tavro Product% fehlt";
  run_->LangStrings[2][41] = "%Tavro Product%%Tavro Product%";

  run_->LangIndex = 1;
  SubstituteProductName(*run_, "Tavro");
  EXPECT_EQ(run_->LangStrings[0][37],
            "The file archive part of Tavro is missing.  You need all parts in the same folder in "
            "order to extract Tavro.  Please download all parts.");
  EXPECT_EQ(run_->LangStrings[2][37], "Teil von %Tavro Product% fehlt");

  run_->LangIndex = 3;
  SubstituteProductName(*run_, std::string("Suite 2008\0\0", 12));  // year kept, NUL bytes kept
  EXPECT_EQ(run_->LangStrings[2][37], std::string("Teil von Suite 2008\0\0 fehlt", 27));
  EXPECT_EQ(run_->LangStrings[2][41], std::string("Suite 2008\0\0Suite 2008\0\0", 24));
}

// The replacement as the rule states it, with no bound: for inputs that end.
std::string Reference(std::string text, const std::string& name) {
  for (size_t at = text.find(kProductPlaceholder); at != std::string::npos;
       at = text.find(kProductPlaceholder))
    text.replace(at, 15, name);
  return text;
}

TEST_F(LanguageTableTest, ReplacementMatchesTheRuleWhereItEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"%Tavro %Tavro Product%Product% X", "Product%"},  // placeholder formed across the name
      {"%Tavro Product%%Tavro Product%", "%Tavro"},
      {"%%Tavro Product% Product%", "Tavro"},
      {"%Tavro Product%", ""},
      {"no placeholder", "X"},
  };
  for (const auto& [text, name] : cases) {
    size_t budget = 20000;
    EXPECT_EQ(ReplaceProductPlaceholder(text, name, &budget), Reference(text, name)) << text;
  }
  // Random texts over a small alphabet, names shorter than the placeholder
  // (every such replacement shortens the text, so the rule ends).
  std::mt19937 random(7);
  const std::string pieces[] = {"%Tavro ", "Product%", "%Tavro Product%", "%", "x", " "};
  for (int round = 0; round < 2000; ++round) {
    std::string text, name;
    for (int k = int(random() % 8); k >= 0; --k) text += pieces[random() % 6];
    for (int k = int(random() % 3); k >= 0; --k) name += pieces[random() % 6];
    if (name.size() >= 15) continue;
    size_t budget = 20000;
    ASSERT_EQ(ReplaceProductPlaceholder(text, name, &budget), Reference(text, name))
        << "text \"" << text << "\" name \"" << name << "\"";
  }
}

TEST_F(LanguageTableTest, ProductNameThatBringsThePlaceholderBackEnds) {
  const std::string names[] = {"%Tavro Product%", "My %Tavro Product% Suite", "Product%"};
  for (const std::string& name : names) {
    run_->LangStrings[0].fill("");
    run_->LangStrings[0][37] = "A %Tavro Product% B";
    run_->LangStrings[0][38] = "%Tavro %Tavro Product%";
    run_->LangIndex = 1;
    SubstituteProductName(*run_, name);  // must return
    EXPECT_LE(run_->LangStrings[0][37].size(), size_t(1) << 20);
  }
}

}  // namespace
}  // namespace tavro
