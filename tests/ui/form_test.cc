// The window as created: layout, captions, the settings it follows, keys.
#include "platform/window.h"
#include "startup/sfx_run.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

using window::Rect;

struct Placed {
  const char* name;
  window::Control* (*control)(TForm1&);
  Rect place;
};

#define CONTROL(name) #name, [](TForm1& f) -> window::Control* { return f.name; }

// Controls shown on the destination view with a size of their own.
const Placed kDestinationLayout[] = {
    {CONTROL(Label4), {32, 81, 433, 54}},
    {CONTROL(Label1), {32, 135, 425, 19}},
    {CONTROL(Edit1), {32, 153, 393, 21}},
    {CONTROL(Button1), {432, 153, 25, 21}},
    {CONTROL(RadioGroup1), {32, 191, 393, 49}},
    {CONTROL(Button4), {8, 272, 89, 25}},
    {CONTROL(Button2), {304, 272, 83, 25}},
    {CONTROL(Button3), {400, 272, 83, 25}},
    {CONTROL(Bevel2), {0, 58, 491, 2}},
};

class FormTest : public WindowTest {};

TEST_F(FormTest, EveryControlStandsAtItsPlaceAndMirroredForRightToLeft) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    run_->RightToLeft = rtl;
    auto form = Create();
    Show(*form);
    form->Label5->SetCaption(u"50% completed");
    form->Form.Repaint();
    for (const Placed& p : kDestinationLayout) {
      SCOPED_TRACE(p.name);
      window::Control* control = p.control(*form);
      Rect want = p.place;
      if (rtl) want.left = 491 - p.place.left - p.place.width;
      EXPECT_EQ(control->Allocated(), want);
    }
    // Self-sizing labels keep their leading corner.
    for (window::Label* label : {form->Label3, form->Label5}) {
      Rect got = label->Allocated(), placed = label->Placed();
      SCOPED_TRACE(::testing::Message() << got.left << "," << got.top << " " << got.width << "x" << got.height);
      EXPECT_EQ(got.top, placed.top);
      EXPECT_EQ(rtl ? got.left + got.width : got.left, rtl ? 491 - placed.left : placed.left);
    }
  }
}

TEST_F(FormTest, DestinationViewShowsItsControlsAndTexts) {
  auto form = Create();
  Show(*form);
  EXPECT_EQ(form->Form.Caption(), u"Tavro Test");
  EXPECT_EQ(form->Label3->Caption(), u"Folder Location");
  EXPECT_EQ(form->Label4->Caption(), Text(22));
  EXPECT_EQ(form->Label1->Caption(), u"Extract Tavro Test to:");
  EXPECT_EQ(form->Edit1->Text(), U16(dest_.string()));
  EXPECT_EQ(form->RadioGroup1->Caption(), u"&Existing Files - Overwrite Mode");
  EXPECT_EQ(form->RadioGroup1->Items(), (std::vector<std::u16string>{u"C&onfirm", u"S&kip", u"O&verwrite"}));
  EXPECT_EQ(form->Button2->Caption(), u"&Next >");
  EXPECT_EQ(form->Button3->Caption(), u"&Cancel");
  EXPECT_EQ(form->Button4->Caption(), u"&About");
  EXPECT_EQ(form->Label5->Caption(), u"");
  EXPECT_EQ(form->Form.DefaultButton(), form->Button2);
  EXPECT_TRUE(form->Button2->Focused());
  for (window::Control* shown : std::initializer_list<window::Control*>{
           form->Label3, form->Label4, form->Label1, form->Edit1, form->Button1, form->RadioGroup1, form->Label5,
           form->Button4, form->Button2, form->Button3})
    EXPECT_TRUE(shown->Visible());
  for (window::Control* hidden : std::initializer_list<window::Control*>{form->ProgressBar1, form->Label6,
                                                                        form->CheckBox1, form->CheckBox2})
    EXPECT_FALSE(hidden->Visible());
  EXPECT_EQ(form->CheckBox1->Caption(), u"&Launch Tavro Test");
  EXPECT_EQ(form->CheckBox2->Caption(), u"O&pen the specified folder");
}

// Product names in the captions with "&" marks: an "&" stays a character,
// and a long name loses its end, not the words around it.
TEST_F(FormTest, ProductNamesKeepTheirAmpersandAndLongOnesAreShortenedInside) {
  struct Case {
    std::string product;
    std::u16string prompt_start, prompt_end, check_box_start;
  };
  const Case cases[] = {
      {"R&D Tools", u"Extract R&&D Tools to:", u"Extract R&&D Tools to:", u"&Launch R&&D Tools"},
      {std::string(100, 'W'), u"Extract WWW", u"W... to:", u"&Launch WWW"},
      {std::string(60, 'W') + "&" + std::string(39, 'W'), u"Extract WWW", u"W... to:", u"&Launch WWW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    run_->SfxSettings.SetText(layout::kProductName, c.product);
    auto form = Create();
    const std::u16string prompt = form->Label1->Caption(), check = form->CheckBox1->Caption();
    EXPECT_TRUE(prompt.starts_with(c.prompt_start)) << U8(prompt);
    EXPECT_TRUE(prompt.ends_with(c.prompt_end)) << U8(prompt);
    EXPECT_LE(form->Label1->TextWidth(prompt), form->Label1->Placed().width);
    EXPECT_TRUE(check.starts_with(c.check_box_start)) << U8(check);
    EXPECT_LE(form->Label1->TextWidth(check), form->CheckBox1->Placed().width);
    EXPECT_EQ(form->Form.Caption(), U16(c.product));
  }
}

TEST_F(FormTest, JapaneseWordOrderPutsTheProductFirst) {
  run_->JapaneseWordOrder = true;
  auto form = Create();
  EXPECT_EQ(form->Label1->Caption(), u"Tavro Test Extract to:");
}

TEST_F(FormTest, OverwriteModeSelectsTheRadioItem) {
  const struct {
    uint8_t mode;
    int item;
  } cases[] = {{0, 2}, {1, 1}, {2, 0}, {3, -1}, {255, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    run_->SfxSettings.SetByte(layout::kOverwriteMode, c.mode);
    auto form = Create();
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), c.item);
  }
}

TEST_F(FormTest, HideByteHidesTheRadioGroupButKeepsTheMode) {
  run_->SfxSettings.SetByte(layout::kHideOverwriteChoice, 1);
  run_->SfxSettings.SetByte(layout::kOverwriteMode, layout::kOverwriteSkip);
  auto form = Create();
  Show(*form);
  EXPECT_FALSE(form->RadioGroup1->Visible());
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
}

TEST_F(FormTest, CheckBoxStatesFollowTheRunCommand) {
  const struct {
    const char* run;
    bool launch_checked, launch_enabled, open_checked;
  } cases[] = {{"", false, false, true}, {"setup.sh", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    run_->SfxSettings.SetText(layout::kRunCommand, c.run);
    auto form = Create();
    EXPECT_EQ(form->CheckBox1->Checked(), c.launch_checked);
    EXPECT_EQ(form->CheckBox1->Enabled(), c.launch_enabled);
    EXPECT_EQ(form->CheckBox2->Checked(), c.open_checked);
  }
}

TEST_F(FormTest, TabWalksTheTabOrderOverShownControls) {
  auto form = Create();
  Show(*form);
  form->Edit1->SetFocus();
  std::vector<window::Control*> seen;
  for (int i = 0; i < 6; ++i) {
    form->Form.SendKey("Tab");
    for (window::Control* c : std::initializer_list<window::Control*>{form->Edit1, form->Button1, form->RadioGroup1,
                                                                     form->Button2, form->Button3, form->Button4})
      if (c->Focused()) seen.push_back(c);
  }
  EXPECT_EQ(seen, (std::vector<window::Control*>{form->Button1, form->RadioGroup1, form->Button2, form->Button3,
                                                 form->Button4, form->Edit1}));
}

TEST_F(FormTest, EscapeOrCloseOnTheDestinationViewClosesWithoutExtracting) {
  UseArchive({{"a.txt", "a"}});
  for (const char* how : {"Escape", "Escape in the field", "close"}) {
    SCOPED_TRACE(how);
    auto form = Create();
    Show(*form);
    if (std::string(how) == "Escape in the field") form->Edit1->SetFocus();
    if (std::string(how) == "close")
      form->Form.RequestClose();
    else
      form->Form.SendKey("Escape");
    EXPECT_TRUE(form->Form.Closed());
    EXPECT_EQ(form->ExitStatus(), kExitCancelled);
    EXPECT_FALSE(fs::exists(dest_));
  }
}

TEST_F(FormTest, BrowseButtonPutsTheChosenFolderIntoTheField) {
  std::vector<std::u16string> titles;
  std::optional<std::u16string> answer = u"/chosen/folder";
  window::SetFolderBrowserForTesting([&](const std::u16string& title) {
    titles.push_back(title);
    return answer;
  });
  auto form = Create();
  Show(*form);
  form->Button1->Click();
  EXPECT_EQ(form->Edit1->Text(), u"/chosen/folder");
  EXPECT_TRUE(form->Edit1->Focused());
  answer.reset();
  form->Button2->SetFocus();
  form->Button1->Click();
  EXPECT_EQ(form->Edit1->Text(), u"/chosen/folder");
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Browse To:", u"Browse To:"}));
}

TEST_F(FormTest, AboutShowsTheAboutText) {
  auto form = Create();
  Show(*form);
  form->Button4->Click();
  ASSERT_EQ(env_.boxes.size(), 1u);
  EXPECT_EQ(env_.boxes[0].caption, u"Tavro Test");
  EXPECT_EQ(env_.boxes[0].text, Text(64));
  EXPECT_EQ(env_.boxes[0].icon, MessageIcon::kNone);
  EXPECT_FALSE(form->Form.Closed());
}

}  // namespace
}  // namespace tavro::testing
