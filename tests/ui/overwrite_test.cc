// Existing files during a run: skip, overwrite, and the question in confirm
// mode; and the status line fed by the begin events.
#include <fstream>
#include <thread>

#include "platform/path.h"
#include "platform/window.h"
#include "startup/sfx_run.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

class OverwriteTest : public WindowTest {
 protected:
  // Two files in the archive, both already in the destination.
  void Prepare(uint8_t mode) {
    UseArchive({{"a.txt", "new a"}, {"b.txt", "new b"}});
    WriteFile(dest_ / "a.txt", "old a");
    WriteFile(dest_ / "b.txt", "old b");
    run_->SfxSettings.SetByte(layout::kOverwriteMode, mode);
  }
};

TEST_F(OverwriteTest, SkipAndOverwriteModesAskNothing) {
  const struct {
    const char* name;
    uint8_t mode;
    const char* a;
    const char* b;
  } cases[] = {{"skip", layout::kOverwriteSkip, "old a", "old b"}, {"overwrite", layout::kOverwriteAll, "new a", "new b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestorePluginCopy();
    Prepare(c.mode);
    auto form = Create();
    Show(*form);
    form->Button2Click();
    EXPECT_TRUE(env_.boxes.empty());
    EXPECT_EQ(ReadFile(dest_ / "a.txt"), c.a);
    EXPECT_EQ(ReadFile(dest_ / "b.txt"), c.b);
    EXPECT_EQ(form->ExitStatus(), kExitSuccess);
  }
}

TEST_F(OverwriteTest, AFileThatCannotBeReplacedStaysAsItWasAndCounts) {
  Prepare(layout::kOverwriteAll);
  env_.undeletable.insert(U16((dest_ / "a.txt").string()));
  auto form = Create();
  Show(*form);
  form->Button2Click();
  EXPECT_EQ(MessageIds(), std::vector<int>{33});
  ASSERT_EQ(env_.error_lines.size(), 1u);
  EXPECT_EQ(env_.error_lines[0].rfind((dest_ / "a.txt").string() + ": ", 0), 0u) << env_.error_lines[0];
  // Nothing but the two files: the new one's hidden copy is gone.
  EXPECT_EQ(Tree(dest_), (std::map<std::string, std::string>{{"a.txt", "old a"}, {"b.txt", "new b"}}));
  EXPECT_EQ(form->ExitStatus(), kExitFailure);
}

TEST_F(OverwriteTest, ConfirmAnsweredNoThenYesReplacesOnlyTheSecond) {
  Prepare(layout::kOverwriteConfirm);
  env_.answers = {MessageAnswer::kNo, MessageAnswer::kYes};
  bool progress_view_meanwhile = false;
  auto form = Create();
  env_.while_shown = [&] {
    // The window is still on the progress view and hears nothing meanwhile:
    // the status line has not yet seen the file being asked about.
    progress_view_meanwhile = form->ProgressBar1->Visible() && !form->Button2->Visible() &&
                              form->Form.DefaultButton() == form->Button3 && form->ExtractGoOn &&
                              form->Label3->Caption() == u"Preparing files" &&
                              form->Label4->Caption() == Text(35) &&
                              form->Label1->Caption().find(u"a.txt") == std::u16string::npos;
  };
  Show(*form);
  form->Button2Click();
  ASSERT_EQ(env_.boxes.size(), 2u);
  EXPECT_TRUE(progress_view_meanwhile);
  EXPECT_EQ(ReadFile(dest_ / "a.txt"), "old a");
  EXPECT_EQ(ReadFile(dest_ / "b.txt"), "new b");
  for (const TestEnv::Box& box : env_.boxes) {
    EXPECT_EQ(box.caption, u"Tavro Test");
    EXPECT_EQ(box.icon, MessageIcon::kQuestion);
    EXPECT_EQ(box.buttons, MessageButtons::kYesNoCancel);
    // GTK dialogs live on the user-interface thread.
    EXPECT_EQ(box.thread, std::this_thread::get_id());
  }
  // The question's text: the existing file's size (and date) first, then the
  // archive's own size-and-date text for the same path.
  const std::u16string a = U16((dest_ / "a.txt").string());
  const std::u16string& text = env_.boxes[0].text;
  const std::u16string head = u"Confirm overwrite:\r\rFile: " + a + u"\r" + std::u16string(22, u' ') + u"5 bytes, ";
  EXPECT_EQ(text.substr(0, head.size()), head) << U8(text);
  const std::u16string second = u"\r\rFile: " + a + u"\r" + std::u16string(22, u' ');
  EXPECT_NE(text.find(second), std::u16string::npos) << U8(text);
  EXPECT_EQ(form->ExitStatus(), kExitSuccess);
}

TEST_F(OverwriteTest, ConfirmAnsweredCancelEndsTheRunQuietly) {
  Prepare(layout::kOverwriteConfirm);
  env_.answers = {MessageAnswer::kCancel};
  auto form = Create();
  Show(*form);
  form->Button2Click();
  EXPECT_EQ(env_.boxes.size(), 1u);  // no second question, no message
  EXPECT_EQ(ReadFile(dest_ / "a.txt"), "old a");
  EXPECT_EQ(ReadFile(dest_ / "b.txt"), "old b");
  EXPECT_TRUE(form->Form.Closed());
  EXPECT_EQ(form->ExitStatus(), kExitCancelled);
  EXPECT_FALSE(fs::exists(work_));
}

TEST_F(OverwriteTest, AFolderAtTheOutputPathIsNoExistingFile) {
  UseArchive({{"a.txt", "new a"}});
  fs::create_directories(dest_ / "a.txt");
  run_->SfxSettings.SetByte(layout::kOverwriteMode, layout::kOverwriteConfirm);
  auto form = Create();
  Show(*form);
  form->Button2Click();
  // No question; the engine cannot write the file and says so.
  EXPECT_EQ(MessageIds(), std::vector<int>{33});
  EXPECT_TRUE(fs::is_directory(dest_ / "a.txt"));
  EXPECT_EQ(form->ExitStatus(), kExitFailure);
}

TEST_F(OverwriteTest, NoSelectedModeAsksAsConfirmDoes) {
  Prepare(7);
  env_.answers = {MessageAnswer::kYes, MessageAnswer::kYes};
  auto form = Create();
  EXPECT_EQ(form->RadioGroup1->ItemIndex(), -1);
  Show(*form);
  form->Button2Click();
  EXPECT_EQ(env_.boxes.size(), 2u);
  EXPECT_EQ(ReadFile(dest_ / "a.txt"), "new a");
}

TEST_F(OverwriteTest, QuestionShowsTheFullSizeOfALargeFile) {
  const fs::path big = root_ / "big.bin";
  { std::ofstream(big).close(); }
  fs::resize_file(big, 5000000000ull);  // sparse
  const std::u16string text = OverwriteQuestionText(*run_, U16(big.string()), u"1 bytes");
  EXPECT_NE(text.find(u"5,000,000,000 bytes, "), std::u16string::npos) << U8(text);
  // A file that cannot be read still gets its question, with an empty line.
  const std::u16string missing = OverwriteQuestionText(*run_, u"/nonexistent/file", u"x");
  EXPECT_NE(missing.find(u"/nonexistent/file\r" + std::u16string(22, u' ') + u"\r\r"), std::u16string::npos);
}

// In a right-to-left language every path stands in an isolate of its own
// (FSI ... PDI), in the question, the status line and the finish view.
TEST_F(OverwriteTest, PathsInRightToLeftTextsAreIsolated) {
  const std::u16string fsi = u"\u2068", pdi = u"\u2069";
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    run_->RightToLeft = rtl;
    const std::u16string path = u"/tmp/some folder/file.txt";
    const std::u16string isolated = rtl ? fsi + path + pdi : path;
    const std::u16string text = OverwriteQuestionText(*run_, path, u"1 bytes");
    EXPECT_EQ(text, Text(29) + u"\r\r" + Text(30) + u": " + isolated + u"\r" + std::u16string(22, u' ') + u"\r\r" +
                        Text(30) + u": " + isolated + u"\r" + std::u16string(22, u' ') + u"1 bytes");
    auto form = Create();
    Show(*form);
    form->ExtractGoOn = true;
    bool proceed = true;
    form->SevenZip1Begin(&form->SevenZip1, 0, u"", u"/x/file.txt", proceed);
    window::ProcessMessages();
    EXPECT_EQ(form->Label1->Caption(), u"Extracting:  " + (rtl ? fsi + u"/x/file.txt" + pdi : u"/x/file.txt"));
    form->ExtractGoOn = false;
    UseArchive({{"a.txt", "a"}});
    RestorePluginCopy();
    auto run = Create();
    Show(*run);
    run->Button2Click();
    const std::u16string dest = U16((dest_ / "").string());
    EXPECT_EQ(run->Label6->Caption(), rtl ? fsi + dest + pdi : dest);
  }
}

TEST_F(OverwriteTest, BeginEventsReachTheStatusLineThroughPostedMessages) {
  auto form = Create();
  Show(*form);
  form->ExtractGoOn = true;
  bool proceed = true;
  form->SevenZip1Begin(&form->SevenZip1, 0, u"", u"/x/file.txt", proceed);
  // Not yet: the message waits for the next message processing.
  const std::u16string before = form->Label1->Caption();
  EXPECT_NE(before, u"Extracting:  /x/file.txt");
  window::ProcessMessages();
  EXPECT_EQ(form->Label1->Caption(), u"Extracting:  /x/file.txt");
  // A volume notice has no destination: the words alone.
  form->SevenZip1Begin(&form->SevenZip1, 10, u"/archive.7z.002", u"", proceed);
  window::ProcessMessages();
  EXPECT_EQ(form->Label1->Caption(), u"Extracting:  ");
  // Too wide: the words go first, then folders from the left.
  const std::u16string d(1, path::kDelimiter);
  const std::u16string deep = d + std::u16string(60, u'd') + d + std::u16string(60, u'e') + d + u"file.txt";
  form->SevenZip1Begin(&form->SevenZip1, 0, u"", deep, proceed);
  window::ProcessMessages();
  const std::u16string shown = form->Label1->Caption();
  EXPECT_EQ(shown.substr(0, 4), u"..." + d);
  EXPECT_LE(form->Label1->TextWidth(shown), 425);
  // After the run, messages change nothing.
  form->ExtractGoOn = false;
  form->SevenZip1Begin(&form->SevenZip1, 0, u"", u"/y/late.txt", proceed);
  window::ProcessMessages();
  EXPECT_EQ(form->Label1->Caption(), shown);
  EXPECT_TRUE(proceed);
}

}  // namespace
}  // namespace tavro::testing
