// Every text of the window fits its control, in every language, in the
// font the window draws with: measured with the labels' TextWidth.
#include <gmock/gmock.h>

#include "platform/window.h"
#include "platform/window_core.h"
#include "startup/sfx_run.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

// What a control needs around its text, in pixels: a button's padding and
// border, a check box's or radio item's indicator and spacing.
constexpr int kButtonChrome = 10;
constexpr int kIndicatorChrome = 24;
constexpr int kLineHeight = 13;

// The caption as drawn: without its "&" marks.
std::u16string Shown(const std::u16string& caption) { return window::internal::WithoutMarks(caption); }

// Lines that `text` takes when wrapped at blanks (or anywhere in text
// without blanks, as CJK text breaks) into `width` pixels.
int LinesNeeded(const window::Label& label, const std::u16string& text, int width) {
  int lines = 1;
  std::u16string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(u' ', at);
    std::u16string word = text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at + 1);
    at = end == std::u16string::npos ? text.size() : end + 1;
    if (label.TextWidth(line + word) <= width) {
      line += word;
      continue;
    }
    if (!line.empty()) ++lines;
    line.clear();
    for (char16_t c : word) {
      if (label.TextWidth(line + c) > width && !line.empty()) {
        ++lines;
        line.clear();
      }
      line += c;
    }
  }
  return lines;
}

class TextFitTest : public WindowTest {};

TEST_F(TextFitTest, EveryTextFitsItsControlInEveryLanguage) {
  std::vector<std::string> cuts;
  for (int language = 1; language <= 32; ++language) {
    LoadLanguage(run_->LangStrings, language);
    run_->LangIndex = uint8_t(language);
    run_->RightToLeft = language == 16 || language == 21;
    run_->JapaneseWordOrder = language == 6;
    auto form = Create();
    TForm1& f = *form;
    const int client = 491;  // the client area's width
    Show(f);
    // Every control of both views stands inside the client area.
    f.CheckBox1->SetVisible(true);
    f.CheckBox2->SetVisible(true);
    f.Form.Repaint();
    for (window::Control* c : std::initializer_list<window::Control*>{
             f.Label3, f.Label4, f.Label1, f.Edit1, f.Button1, f.RadioGroup1, f.CheckBox1, f.CheckBox2, f.Button4,
             f.Button2, f.Button3}) {
      const window::Rect a = c->Allocated();
      if (a.left < 0 || a.left + a.width > client) {
        std::ostringstream s;
        s << "language " << language << ": a control at " << a.left << " takes " << a.width << " pixels";
        cuts.push_back(s.str());
      }
    }
    // Buttons that grew for their text keep clear of their neighbours.
    for (auto [left, right] : {std::pair{f.Button4, f.Button2}, std::pair{f.Button2, f.Button3}}) {
      window::Rect a = left->Allocated(), b = right->Allocated();
      if (run_->RightToLeft) std::swap(a, b);
      if (a.left + a.width > b.left) cuts.push_back("language " + std::to_string(language) + ": buttons overlap");
    }
    const window::Label& measure = *f.Label6;
    auto cut = [&](const char* what, int id, int width, int need) {
      std::ostringstream s;
      s << "language " << language << " " << what << " (id " << id << "): needs " << need << ", has " << width;
      cuts.push_back(s.str());
    };
    auto one_line = [&](const char* what, int id, const std::u16string& text, int width) {
      int need = measure.TextWidth(Shown(text));
      if (need > width) cut(what, id, width, need);
    };
    for (int id : {19, 34, 48}) {
      int need = f.Label3->TextWidth(Text(id));
      if (f.Label3->Placed().left + need > client) cut("heading", id, client - f.Label3->Placed().left, need);
    }
    for (int id : {22, 35, 36}) {
      int lines = LinesNeeded(measure, Text(id), f.Label4->Placed().width);
      if (lines > f.Label4->Placed().height / kLineHeight) cut("description lines", id, f.Label4->Placed().height / kLineHeight, lines);
    }
    one_line("prompt", 21, f.Label1->Caption(), f.Label1->Placed().width);
    one_line("check box", 50, f.CheckBox1->Caption(), f.CheckBox1->Placed().width - kIndicatorChrome);
    one_line("check box", 49, f.CheckBox2->Caption(), f.CheckBox2->Placed().width - kIndicatorChrome);
    one_line("group caption", 25, f.RadioGroup1->Caption(), f.RadioGroup1->Placed().width - 16);
    // Even columns, unless an item needs more: then each its own width.
    const int room = f.RadioGroup1->Allocated().width - 16;
    int widest = 0, sum = 0;
    for (int id : {26, 27, 28}) {
      widest = std::max(widest, measure.TextWidth(Shown(Text(id))) + kIndicatorChrome);
      sum += measure.TextWidth(Shown(Text(id))) + kIndicatorChrome;
    }
    if (3 * widest > room && sum + 16 > room) cut("radio items", 26, room, sum + 16);
    one_line("button", 6, Text(6), f.Button2->Allocated().width - kButtonChrome);
    one_line("button", 7, Text(7), f.Button3->Allocated().width - kButtonChrome);
    one_line("button", 8, Text(8), f.Button3->Allocated().width - kButtonChrome);
    one_line("button", 9, Text(9), f.Button4->Allocated().width - kButtonChrome);
    one_line("status", 39, u"100% " + Text(39), client - f.Label5->Placed().left);
  }
  LoadLanguage(run_->LangStrings, 1);
  EXPECT_THAT(cuts, ::testing::IsEmpty());
}

}  // namespace
}  // namespace tavro::testing
