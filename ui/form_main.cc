// TForm1: the window, its layout, creation and the handlers of its buttons
// and keys. The extraction run is in extraction_run.cc, the progress and
// overwrite handling in progress.cc.
#include "platform/env.h"
#include "startup/language_table.h"
#include "startup/text_services.h"
#include "ui/szsfx.h"
#include "ui/text_ids.h"

namespace tavro {

namespace {

constexpr int kClientWidth = 491;
constexpr int kClientHeight = 304;

// A check box's tick and the gap after it.
constexpr int kCheckIndicatorWidth = 24;

// `before` + product + `after` as a caption with "&" marks: the product's
// own "&" stays a character, and a name too long for `width` loses its end
// to "..." so that the words around it are seen whole. The caption is
// measured with its marks, a little wider than it is drawn.
std::u16string WithProduct(const std::u16string& before, const std::u16string& product, const std::u16string& after,
                           const window::Label& measure, int width) {
  for (size_t keep = product.size();; --keep) {
    std::u16string caption = before;
    for (size_t i = 0; i < keep; ++i) {
      if (product[i] == u'&') caption += u'&';
      caption += product[i];
    }
    if (keep < product.size()) caption += u"...";
    caption += after;
    if (keep == 0 || measure.TextWidth(caption) <= width) return caption;
  }
}

}  // namespace

TForm1::TForm1(const SfxRun& run)
    : form_(window::CreateForm(kClientWidth, kClientHeight)),
      run_(run),
      Form(*form_),
      PasswordPrompt(run, &ExtractGoOn) {
  CreateParams();
  // The layout, in pixels of the client area; tab order below.
  Bevel2 = Form.AddBevel({0, 58, 491, 2});
  Bevel1 = Form.AddBevel({0, 262, 497, 2});
  Label3 = Form.AddLabel({24, 65, 0, 0}, {.autosize = true});
  // Four lines of description reach down to the prompt.
  Label4 = Form.AddLabel({32, 81, 433, 54}, {.word_wrap = true});
  Label1 = Form.AddLabel({32, 135, 425, 19});
  Edit1 = Form.AddEdit({32, 153, 393, 21});
  Button1 = Form.AddButton({432, 153, 25, 21});
  RadioGroup1 = Form.AddRadioGroup({32, 191, 393, 49}, 3);
  ProgressBar1 = Form.AddProgressBar({32, 151, 425, 21});
  Label5 = Form.AddLabel({56, 177, 0, 0}, {.autosize = true});
  CheckBox1 = Form.AddCheckBox({32, 130, 385, 19});
  CheckBox2 = Form.AddCheckBox({32, 148, 385, 23}, /*word_wrap=*/true);
  Label6 = Form.AddLabel({50, 171, 391, 17});
  Button4 = Form.AddButton({8, 272, 89, 25});
  Button2 = Form.AddButton({304, 272, 83, 25});
  Button3 = Form.AddButton({400, 272, 83, 25});
  Form.SetTabOrder({Edit1, Button1, RadioGroup1, Button2, Button3, Button4, CheckBox1, CheckBox2});
  Label1->SetFocusControl(Edit1);
  Button1->SetIcon("folder");
  Label6->SetVisible(false);

  Button1->SetOnClick([this] { Button1Click(); });
  Button2->SetOnClick([this] { Button2Click(); });
  Button3->SetOnClick([this] { Button3Click(); });
  Button4->SetOnClick([this] { Button4Click(); });
  Form.SetOnKeyPress([this](char32_t key) { return FormKeyPress(key); });
  Form.SetOnActivate([this] { FormActivate(); });
  Form.SetOnMessage([this](window::Message& message) {
    if (message.number == kDisplayMessageId) DisplayMessage(message);
  });
  // Closing the window is Cancel, also during a run; after the run it only
  // closes, without the finish view's actions.
  Form.SetOnCloseRequest([this] {
    if (FinishViewShown)
      Form.Close();
    else
      Button3Click();
  });
  // A stop request from outside (a signal) during a run is Cancel.
  Form.SetOnStopRequest([this] { ExtractGoOn = false; });

  SevenZip1.UseFolderNames = true;
  SevenZip1.StoredDirNames = TSStoredDirNames::ssdNone;
  SevenZip1.OnProgress = [this](TSevenZip* sender, uint8_t file, uint8_t total, bool& cancel) {
    SevenZip1Progress(sender, file, total, cancel);
  };
  SevenZip1.OnBegin = [this](TSevenZip* sender, uint8_t mode, const std::u16string& name,
                             const std::u16string& destination, bool& proceed) {
    SevenZip1Begin(sender, mode, name, destination, proceed);
  };

  FormCreate();
}

TForm1::~TForm1() = default;

int TForm1::Run() {
  Form.RunUntilClosed();
  return exit_status_;
}

void TForm1::CreateParams() {
  // Right to left mirrors the whole window and lays its texts out from the
  // right; it has to be known before the controls are placed.
  if (run_.RightToLeft) Form.SetRightToLeft(true);
}

void TForm1::FormCreate() {
  const std::string product = run_.SfxSettings.ProductName();
  ProductCaption = product;
  CheckBox1->SetCaption(WithProduct(Text(kTextLaunch) + u" ", RunTextToUtf16(run_, product), u"", *Label1,
                                    CheckBox1->Placed().width - kCheckIndicatorWidth));
  CheckBox2->SetCaption(Text(kTextOpenFolder));
  if (!run_.SfxSettings.RunCommand().empty()) {
    CheckBox1->SetChecked(true);
    CheckBox2->SetChecked(false);
  } else {
    CheckBox1->SetEnabled(false);
    CheckBox1->SetChecked(false);
    CheckBox2->SetChecked(true);
  }
  CheckBox1->SetVisible(false);
  CheckBox2->SetVisible(false);
  Label5->SetCaption(u"");
  ProgressBar1->SetVisible(false);

  Label3->SetCaption(Text(kTextFolderLocation));
  Label4->SetCaption(Text(kTextDestinationHelp));
  Label3->SetBold(true);

  // Questions of the window layer answer with the language's own words,
  // and the toolkit's dialogs speak the same language.
  window::SetAnswerWords({Text(kTextOk), Text(kTextYes), Text(kTextNo), Text(kTextCancel)});
  window::SetLanguage(LocaleNameOf(run_.LangIndex));

  Button2->SetCaption(Text(kTextNext));
  Button3->SetCaption(Text(kTextCancel));
  Button4->SetCaption(Text(kTextAbout));
  FinishViewShown = false;

  const int prompt_width = Label1->Placed().width;
  const std::u16string extract = Text(kTextExtract), to = Text(kTextTo);
  if (run_.JapaneseWordOrder)
    Label1->SetCaption(WithProduct(u"", RunTextToUtf16(run_, product), u" " + extract + u" " + to, *Label1, prompt_width),
                       /*mnemonic=*/true);
  else
    Label1->SetCaption(WithProduct(extract + u" ", RunTextToUtf16(run_, product), u" " + to, *Label1, prompt_width),
                       /*mnemonic=*/true);

  RadioGroup1->SetCaption(Text(kTextOverwriteMode));
  RadioGroup1->SetItems({Text(kTextConfirm), Text(kTextSkip), Text(kTextOverwrite)});

  // On X11 the desktop shows the window's title as the application's.
  Form.SetCaption(RunTextToUtf16(run_, product));
  Edit1->SetText(RunTextToUtf16(run_, run_.SfxSettings.DestinationFolder()));

  switch (run_.SfxSettings.OverwriteMode()) {
    case layout::kOverwriteAll: RadioGroup1->SetItemIndex(2); break;
    case layout::kOverwriteSkip: RadioGroup1->SetItemIndex(1); break;
    case layout::kOverwriteConfirm: RadioGroup1->SetItemIndex(0); break;
    default: RadioGroup1->SetItemIndex(-1); break;
  }
  if (run_.SfxSettings.HideOverwriteChoice() == 1) RadioGroup1->SetVisible(false);

  Form.SetDefaultButton(Button2);
  Button2->SetFocus();
}

void TForm1::FormActivate() {
  if (run_.SfxSettings.AutoExtract() == 1) Button2Click();
}

bool TForm1::FormKeyPress(char32_t Key) {
  if (Key != 27) return false;
  Button3Click();
  return true;
}

void TForm1::Button1Click() {
  std::optional<std::u16string> chosen = window::BrowseForFolder(&Form, Text(kTextBrowseTo), Edit1->Text());
  if (!chosen) return;
  Edit1->SetText(*chosen);
  Edit1->SetFocus();
}

void TForm1::Button3Click() {
  if (FinishViewShown) {
    if (CheckBox1->Checked()) LaunchRunCommand();
    if (CheckBox2->Checked()) window::OpenWithDesktop(Edit1->Text());
    Form.Close();
    return;
  }
  ExtractGoOn = false;
  Form.Close();
  window::ProcessMessages();
}

void TForm1::Button4Click() {
  Env::Default()->ShowMessageBox(RunTextToUtf16(run_, ProductCaption), Text(kTextAboutBox), MessageIcon::kNone, MessageButtons::kOk);
}

std::u16string TForm1::Text(int id) const { return RunTextToUtf16(run_, run_.LangString(id)); }

void TForm1::ShowMessage(int id) { ShowMessageText(Text(id)); }

void TForm1::ShowMessageText(const std::u16string& text) {
  Env::Default()->ShowMessageBox(RunTextToUtf16(run_, ProductCaption), text, MessageIcon::kInformation, MessageButtons::kOk);
}

void TForm1::RefuseDestination(int id) {
  ShowMessage(id);
  if (!window::Unattended()) return;
  exit_status_ = kExitFailure;
  Form.Close();
}

}  // namespace tavro
