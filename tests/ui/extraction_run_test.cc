// Runs of Next: destination checks, the run itself, its ends and the finish view.
#include <unistd.h>

#include "platform/window.h"
#include "plugin/interfaces.h"
#include "startup/sfx_run.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

// Drives the form through whole runs of Next and checks what each leaves behind. Most tests build
// an archive, create and show the form and call Button2Click, which comes back when the run has
// ended or been refused, so files, message boxes and exit status are read straight after it. Only
// a started command is waited for, as it runs in a process of its own. A run that ends removes the
// work folder with the plug-in copy in it, so a test that goes on to another run calls
// RestorePluginCopy first.
class ExtractionRunTest : public WindowTest {
 protected:
  // Used after success, failure and cancel alike. The plug-in copy lies inside the work folder, so
  // the second check covers the first; the first tells whether the copy itself was what stayed.
  void ExpectWorkFolderGone() {
    EXPECT_FALSE(fs::exists(work_ / "7Z.DLL"));
    EXPECT_FALSE(fs::exists(work_));
  }
};

TEST_F(ExtractionRunTest, FailedDestinationChecksKeepTheDestinationView) {
  UseArchive({{"a.txt", "a"}});
  // A regular file cannot have a folder below it, so creating "plain-file/sub" fails for root as
  // well, which a test built on permissions would not.
  WriteFile(root_ / "plain-file", "x");
  // The probe's name comes from the random source; this one is known.
  fs::create_directories(root_ / "probe-folder" / "_KV$TEMP$0123456789abcdef.$$$");
  // Blanks alone do not count as empty: "   " gets 41, not 40, although the field is trimmed to ""
  // afterwards. The last case is trimmed too, then gets 33 because the probe file cannot be
  // created where a folder has its name.
  const struct {
    const char* name;
    std::string destination;
    int message;
    std::string field_after;
  } cases[] = {
      {"empty", "", 40, ""},
      {"only blanks", "   ", 41, ""},
      {"cannot be created", (root_ / "plain-file" / "sub").string(), 41, (root_ / "plain-file" / "sub").string()},
      {"probe name is a folder", (root_ / "probe-folder").string() + "  ", 33, (root_ / "probe-folder").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env_.boxes.clear();
    // Drawn as sixteen hex digits, this gives exactly the name of the folder made above. It is set
    // again for each case, before the form can draw.
    env_.random_values = {0x0123456789abcdefull};
    auto form = Create();
    Show(*form);
    form->Edit1->SetText(U16(c.destination));
    form->Button2Click();
    EXPECT_EQ(MessageIds(), std::vector<int>{c.message});
    EXPECT_EQ(env_.boxes.at(0).caption, u"Tavro Test");
    EXPECT_EQ(env_.boxes.at(0).icon, MessageIcon::kInformation);
    EXPECT_EQ(form->Edit1->Text(), U16(c.field_after));
    EXPECT_FALSE(form->Form.Closed());
    EXPECT_TRUE(form->Button2->Visible());
    EXPECT_TRUE(form->Edit1->Visible());
    EXPECT_FALSE(form->ProgressBar1->Visible());
    // A refused destination does not use up the plug-in copy, so the user can correct the path and
    // press Next again. That is also why this loop needs no RestorePluginCopy.
    EXPECT_TRUE(fs::exists(work_ / "7Z.DLL"));
  }
}

TEST_F(ExtractionRunTest, AnExistingFileOfAProbesNameIsLeftAlone) {
  UseArchive({{"a.txt", "a"}});
  // Two files a user might own: one with the probe's pattern but no digits, one with the digits
  // that the value 0xff gives when padded to sixteen places.
  WriteFile(dest_ / "_KV$TEMP$.$$$", "mine");
  WriteFile(dest_ / "_KV$TEMP$00000000000000ff.$$$", "mine too");
  {
    // The block destroys this form before the plug-in copy is put back for the second one.
    auto form = Create();
    Show(*form);
    form->Button2Click();
    EXPECT_TRUE(env_.boxes.empty());
    EXPECT_EQ(ReadFile(dest_ / "a.txt"), "a");
  }
  // A file at the drawn name: the probe is never written over it.
  fs::remove(dest_ / "a.txt");
  RestorePluginCopy();
  env_.random_values = {0xff};
  auto form = Create();
  Show(*form);
  form->Button2Click();
  EXPECT_EQ(MessageIds(), std::vector<int>{33});
  EXPECT_FALSE(fs::exists(dest_ / "a.txt"));
  EXPECT_EQ(ReadFile(dest_ / "_KV$TEMP$.$$$"), "mine");
  EXPECT_EQ(ReadFile(dest_ / "_KV$TEMP$00000000000000ff.$$$"), "mine too");
  // Exactly the user's two files: no probe was left over and nothing was extracted.
  EXPECT_EQ(std::distance(fs::directory_iterator(dest_), fs::directory_iterator()), 2);
}

TEST_F(ExtractionRunTest, TrailingBlanksAreTrimmedAndMissingFoldersCreated) {
  UseArchive({{"a.txt", "a"}});
  const fs::path deep = root_ / "x" / "y" / "z";
  auto form = Create();
  Show(*form);
  // None of x, y and z exists yet, so the run has to create three levels, and the last must be
  // named "z" without the blanks.
  form->Edit1->SetText(U16(deep.string() + "   "));
  form->Button2Click();
  EXPECT_EQ(form->Edit1->Text(), U16(deep.string()));
  EXPECT_EQ(ReadFile(deep / "a.txt"), "a");
}

TEST_F(ExtractionRunTest, ARelativeDestinationLiesBelowTheCurrentFolder) {
  UseArchive({{"a.txt", "a"}});
  // The current folder belongs to the whole process, so it is put back right after the run, before
  // the checks and before other tests.
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  auto form = Create();
  Show(*form);
  form->Edit1->SetText(u"rel/out");
  form->Button2Click();
  fs::current_path(before);
  EXPECT_TRUE(env_.boxes.empty());
  // The field is rewritten to the absolute path, so what it shows no longer depends on the current
  // folder.
  EXPECT_EQ(form->Edit1->Text(), U16((root_ / "rel" / "out").string()));
  EXPECT_EQ(ReadFile(root_ / "rel" / "out" / "a.txt"), "a");
}

TEST_F(ExtractionRunTest, FullRunEndsOnTheFinishView) {
  UseArchive({{"a.txt", "alpha"}, {"sub/", ""}, {"sub/b.txt", "beta"}});
  auto form = Create();
  Show(*form);
  form->Button2Click();
  EXPECT_TRUE(env_.boxes.empty());
  EXPECT_EQ(ReadFile(dest_ / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(dest_ / "sub" / "b.txt"), "beta");
  EXPECT_FALSE(form->Form.Closed());
  EXPECT_TRUE(form->FinishViewShown);
  // The status is already success while the window is still open; closing it later does not change
  // that.
  EXPECT_EQ(form->ExitStatus(), kExitSuccess);
  EXPECT_EQ(form->Label3->Caption(), u"Files Are Ready");
  EXPECT_EQ(form->Label4->Caption(), Text(36));
  // The same button reads "&Cancel" while the run goes on, so its caption and its effect have to
  // change together.
  EXPECT_EQ(form->Button3->Caption(), u"&Finish");
  EXPECT_EQ(form->Form.DefaultButton(), form->Button3);
  EXPECT_EQ(form->Label6->Caption(), U16(dest_.string() + "/"));
  EXPECT_EQ(form->ProgressBar1->Position(), 100);
  for (window::Control* shown : std::initializer_list<window::Control*>{
           form->Label3, form->Label4, form->Label6, form->CheckBox1, form->CheckBox2, form->Button3})
    EXPECT_TRUE(shown->Visible());
  for (window::Control* hidden : std::initializer_list<window::Control*>{
           form->Label1, form->Edit1, form->Button1, form->RadioGroup1, form->ProgressBar1, form->Label5,
           form->Button2, form->Button4})
    EXPECT_FALSE(hidden->Visible());
  ExpectWorkFolderGone();
}

TEST_F(ExtractionRunTest, FinishRunsTheTickedActions) {
  const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > marker.txt\n";
  const struct {
    const char* name;
    // Null means a click on the button. Return and Escape both finish here; only the ticks decide
    // what is started.
    const char* key;  // how Finish is given
    bool launch, open;
  } cases[] = {
      {"launch by Enter", "Return", true, false},
      {"open by Escape", "Escape", false, true},
      {"both by the button", nullptr, true, true},
      {"neither", "Return", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the marker.txt of an earlier case would satisfy the wait below or break the
    // check that nothing was launched.
    fs::remove_all(dest_);
    RestorePluginCopy();
    opened_.clear();
    UseArchive({{"run.sh", script}});
    run_->SfxSettings.SetText(layout::kRunCommand, "run.sh");
    auto form = Create();
    Show(*form);
    form->Button2Click();
    ASSERT_TRUE(form->FinishViewShown);
    form->CheckBox1->SetChecked(c.launch);
    form->CheckBox2->SetChecked(c.open);
    if (c.key)
      form->Form.SendKey(c.key);
    else
      form->Button3->Click();
    EXPECT_TRUE(form->Form.Closed());
    EXPECT_EQ(form->ExitStatus(), kExitSuccess);
    if (c.launch) {
      ASSERT_TRUE(WaitForFile(dest_ / "marker.txt"));
      // The script prints its current folder and then its parameters. One line means it ran in the
      // destination with no parameters.
      EXPECT_EQ(ReadFile(dest_ / "marker.txt"), dest_.string() + "\n");
    } else {
      EXPECT_FALSE(fs::exists(dest_ / "marker.txt"));
    }
    // The opener gets the folder without the trailing slash that Label6 shows.
    EXPECT_EQ(opened_, c.open ? std::vector<std::u16string>{U16(dest_.string())} : std::vector<std::u16string>{});
  }
}

// The password question: its texts in turn, and what each end of it does.
TEST_F(ExtractionRunTest, ThePasswordIsAskedUpToThreeTimes) {
  // The first question uses text 51, each one after a wrong password 52. After the third wrong one
  // there is no fourth question: 52 comes once more, as a message box, and the run fails. A
  // nullopt answer cancels the question, which ends the run as cancelled with no box.
  const struct {
    const char* name;
    const char* options;
    std::deque<std::optional<std::u16string>> typed;
    std::vector<int> asked;  // the question's text ids, in turn
    std::vector<int> boxes;
    int status;
  } cases[] = {
      {"right", "-mhe=on", {u"pw"}, {51}, {}, kExitSuccess},
      {"wrong, then right", "", {u"no", u"pw"}, {51, 52}, {}, kExitSuccess},
      {"three wrong", "", {u"a", u"b", u"c"}, {51, 52, 52}, {52}, kExitFailure},
      {"three wrong, names encrypted", "-mhe=on", {u"a", u"b", u"c"}, {51, 52, 52}, {52}, kExitFailure},
      {"cancel", "", {std::nullopt}, {51}, {}, kExitCancelled},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dest_);
    RestorePluginCopy();
    env_.boxes.clear();
    asked_.clear();
    typed_ = c.typed;
    // Each case gets its own source and archive, because "7z a" adds to an archive that already
    // exists instead of starting afresh.
    const fs::path source = root_ / ("pw-source" + std::to_string(++number));
    WriteFile(source / "a.txt", NoiseBytes(5000, 9));
    const fs::path archive = root_ / ("pw" + std::to_string(number) + ".7z");
    ASSERT_EQ(std::system(("cd '" + source.string() + "' && 7z a -bso0 -bsp0 -ppw " + c.options + " '" +
                           archive.string() + "' a.txt >/dev/null").c_str()),
              0);
    run_->ArchivePath = U16(archive.string());
    auto form = Create();
    Show(*form);
    form->Button2Click();
    std::vector<int> asked;
    // Turns the recorded prompts back into ids; any other text becomes 0, which matches no
    // expected list.
    for (const std::u16string& prompt : asked_) asked.push_back(prompt == Text(51) ? 51 : prompt == Text(52) ? 52 : 0);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(MessageIds(), c.boxes);
    EXPECT_EQ(form->ExitStatus(), c.status);
    // The file may be there only after the right password: a wrong one must not leave a garbled or
    // empty a.txt.
    EXPECT_EQ(fs::exists(dest_ / "a.txt"), c.status == kExitSuccess);
    ExpectWorkFolderGone();
  }
}

// The run is over: closing the window leaves the files and does nothing else.
TEST_F(ExtractionRunTest, ClosingTheFinishViewRunsNoAction) {
  UseArchive({{"run.sh", "#!/bin/sh\necho run > marker.txt\n"}});
  run_->SfxSettings.SetText(layout::kRunCommand, "run.sh");
  auto form = Create();
  Show(*form);
  form->Button2Click();
  ASSERT_TRUE(form->FinishViewShown);
  // Both boxes are ticked so that a close treated like Finish would show. Escape does count as
  // Finish on this view; closing the window does not.
  form->CheckBox1->SetChecked(true);
  form->CheckBox2->SetChecked(true);
  form->Form.RequestClose();
  EXPECT_TRUE(form->Form.Closed());
  EXPECT_EQ(form->ExitStatus(), kExitSuccess);
  // A script started by mistake would run on its own, so it gets time to write its marker before
  // the check that there is none.
  usleep(200000);
  EXPECT_FALSE(fs::exists(dest_ / "marker.txt"));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(ExtractionRunTest, WithoutFinishViewTheRunCommandStartsWithItsParameters) {
  const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > marker.txt\n";
  UseArchive({{"run.sh", script}});
  // Blanks after the program, as the shipped record has them, and a quoted
  // parameter with a blank inside.
  run_->SfxSettings.SetText(layout::kRunCommand, "run.sh   one \"two three\"");
  run_->SfxSettings.SetInt32(layout::kShowFinishView, 0);
  auto form = Create();
  Show(*form);
  form->Button2Click();
  EXPECT_TRUE(form->Form.Closed());
  EXPECT_FALSE(form->FinishViewShown);
  EXPECT_EQ(form->ExitStatus(), kExitSuccess);
  ASSERT_TRUE(WaitForFile(dest_ / "marker.txt"));
  EXPECT_EQ(ReadFile(dest_ / "marker.txt"), dest_.string() + "\none\ntwo three\n");
}

TEST_F(ExtractionRunTest, AProgramWithoutRunBitGoesToTheDesktopOpener) {
  UseArchive({{"notes.txt", "read me"}});
  run_->SfxSettings.SetText(layout::kRunCommand, "notes.txt");
  run_->SfxSettings.SetInt32(layout::kShowFinishView, 2);
  auto form = Create();
  Show(*form);
  form->Button2Click();
  // The opener gets the file's full path here, not the destination folder as with the open box of
  // the finish view.
  EXPECT_EQ(opened_, std::vector<std::u16string>{U16((dest_ / "notes.txt").string())});
}

TEST_F(ExtractionRunTest, AutoExtractStartsOnActivation) {
  UseArchive({{"a.txt", "a"}});
  run_->SfxSettings.SetByte(layout::kAutoExtract, 1);
  run_->SfxSettings.SetInt32(layout::kShowFinishView, 0);
  auto form = Create();
  // Showing the form activates it, and the whole run takes place inside this call; Next is never
  // pressed.
  Show(*form);
  EXPECT_EQ(ReadFile(dest_ / "a.txt"), "a");
  EXPECT_TRUE(form->Form.Closed());
  EXPECT_EQ(form->ExitStatus(), kExitSuccess);
}

TEST_F(ExtractionRunTest, AutoExtractWithAnEmptyDestinationAsksForOne) {
  UseArchive({{"a.txt", "a"}});
  run_->SfxSettings.SetByte(layout::kAutoExtract, 1);
  run_->SfxSettings.SetText(layout::kDestinationFolder, "");
  auto form = Create();
  Show(*form);
  // The same message as pressing Next with an empty field. The window then stays on the
  // destination view, so the user can go on by hand.
  EXPECT_EQ(MessageIds(), std::vector<int>{40});
  EXPECT_FALSE(form->Form.Closed());
  EXPECT_TRUE(form->Button2->Visible());
}

TEST_F(ExtractionRunTest, EnterOnTheDestinationViewPressesNext) {
  UseArchive({{"a.txt", "a"}});
  auto form = Create();
  Show(*form);
  // The focus is in the edit field, so the key has to get from there to the default button.
  form->Edit1->SetFocus();
  form->Form.SendKey("Return");
  EXPECT_EQ(ReadFile(dest_ / "a.txt"), "a");
  EXPECT_TRUE(form->FinishViewShown);
}

TEST_F(ExtractionRunTest, AnArchiveThatCannotBeOpenedFails) {
  WriteFile(root_ / "broken.7z", "this is not an archive");
  run_->ArchivePath = U16((root_ / "broken.7z").string());
  auto form = Create();
  Show(*form);
  form->Button2Click();
  // A damaged download: only the advice to fetch it again.
  EXPECT_EQ(MessageIds(), (std::vector<int>{42}));
  ASSERT_EQ(env_.error_lines.size(), 1u);
  EXPECT_EQ(env_.error_lines[0], (root_ / "broken.7z").string() +
                                     ": cannot open the archive: damaged, cut short or not a 7z archive");
  // Unlike a refused destination, an archive that cannot be opened ends the program: the window
  // closes with a failure status and the work folder goes.
  EXPECT_TRUE(form->Form.Closed());
  EXPECT_EQ(form->ExitStatus(), kExitFailure);
  ExpectWorkFolderGone();
}

// Cancel, by the button, by Escape or by closing the window, at the first
// progress event.
TEST_F(ExtractionRunTest, CancelDuringTheRunStopsItQuietly) {
  // 48 files of 512 KiB make 24 MiB of noise that hardly compresses, so the first progress event
  // comes while plenty is still to be written.
  std::map<std::string, std::string> files;
  for (int i = 0; i < 48; ++i) files["f" + std::to_string(100 + i) + ".bin"] = NoiseBytes(1 << 19, i);
  for (const char* how : {"button", "Escape", "close"}) {
    SCOPED_TRACE(how);
    fs::remove_all(dest_);
    RestorePluginCopy();
    UseArchive(files, std::string("many-") + how + ".7z");
    auto form = Create();
    Show(*form);
    bool first = true;
    bool cancel_answer = false;
    // Stands in for the form's own handler and calls it at the end. As the cancel is given before
    // that call, the answer to this same event can already carry it.
    form->SevenZip1.OnProgress = [&](TSevenZip* sender, uint8_t file, uint8_t total, bool& cancel) {
      if (first) {
        first = false;
        EXPECT_EQ(form->Button3->Caption(), u"&Cancel");
        EXPECT_EQ(form->Form.DefaultButton(), form->Button3);
        if (std::string(how) == "button")
          form->Button3->Click();
        else if (std::string(how) == "close")
          form->Form.RequestClose();
        else
          form->Form.SendKey("Escape");
      }
      form->SevenZip1Progress(sender, file, total, cancel);
      // Remembers a cancel from whichever event gave it, as a later event overwrites the flag.
      cancel_answer = cancel_answer || cancel;
    };
    form->Button2Click();
    EXPECT_TRUE(cancel_answer);
    EXPECT_TRUE(env_.boxes.empty());
    EXPECT_TRUE(form->Form.Closed());
    EXPECT_EQ(form->ExitStatus(), kExitCancelled);
    ExpectWorkFolderGone();
    size_t written = 0;
    for (auto& entry : fs::directory_iterator(dest_)) written += entry.is_regular_file();
    // Files finished before the cancel may stay, so the count need not be zero; it only has to be
    // below 48.
    EXPECT_LT(written, files.size());
  }
}

TEST_F(ExtractionRunTest, ProgressEventMovesTheBarAndPassesTheCancel) {
  auto form = Create();
  // No run is under way, so the test sets the flag that the handler turns into its answer.
  form->ExtractGoOn = true;
  // Starts as true to prove that the handler writes false itself and does not just leave the value
  // alone.
  bool cancel = true;
  // The bar and the label follow the total, 42, not the file's own 0.
  form->SevenZip1Progress(&form->SevenZip1, 0, 42, cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(form->ProgressBar1->Position(), 42);
  EXPECT_EQ(form->Label5->Caption(), u"42% completed");
  form->ExtractGoOn = false;
  form->SevenZip1Progress(&form->SevenZip1, 0, 43, cancel);
  EXPECT_TRUE(cancel);
}

}  // namespace
}  // namespace tavro::testing
