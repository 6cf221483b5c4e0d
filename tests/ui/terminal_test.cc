// The wizard on a terminal: the packed stub started on a pseudo-terminal
// without a display, driven by typed keys.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/support/pty_session.h"
#include "tests/ui/packed_stub_support.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

const std::map<std::string, std::string> kFiles = {
    {"README.txt", "read me\n"}, {"docs/notes.txt", "notes\n"}, {"docs/empty/", ""}};

// Keys as a terminal sends them.
const char kEnter[] = "\r";
const char kEscape[] = "\x1b";
const char kLeft[] = "\x1b[D";
const char kEndKey[] = "\x1b[F";
const char kHome[] = "\x1b[H";
const char kBackspace[] = "\x7f";
const char kCtrlC[] = "\x03";
const char kCtrlK[] = "\x0b";
const char kCtrlU[] = "\x15";
const char kCtrlW[] = "\x17";

// A text without its "&" mark.
std::string WithoutMark(std::string text) {
  const size_t at = text.find('&');
  if (at != std::string::npos) text.erase(at, 1);
  return text;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  }

  std::unique_ptr<PtySession> Start(const std::vector<std::string>& arguments, const std::string& lang = "C",
                                    const std::vector<std::string>& extra = {}, int columns = 80) {
    std::vector<std::string> argv = {stub_.setup().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto session = std::make_unique<PtySession>(argv, stub_.Environment(extra, lang), columns);
    EXPECT_TRUE(session->started());
    return session;
  }

  // Answers the destination view: the folder line as `keys` edit it, the
  // overwrite mode kept, Next.
  void AnswerDestinationView(PtySession& session, const std::string& keys) {
    ASSERT_TRUE(session.WaitFor("Extract " + std::string(kPackedProduct) + " to:"));
    ASSERT_TRUE(session.WaitFor("> " + stub_.out().string()));
    session.Type(keys + kEnter);
    ASSERT_TRUE(session.WaitFor("Existing Files - Overwrite Mode"));
    ASSERT_TRUE(session.WaitFor("C[o]nfirm / S[k]ip / O[v]erwrite  (Enter: Overwrite)"));
    session.Type(kEnter);
    ASSERT_TRUE(session.WaitFor("[N]ext > / [C]ancel / [A]bout  (Enter: Next >)"));
    session.Type(kEnter);
  }

  PackedStub stub_;
};

TEST_F(TerminalTest, TheThreeViewsWithTheProposedFolder) {
  stub_.Pack(kFiles);
  std::unique_ptr<PtySession> session = Start({});
  ASSERT_TRUE(session->WaitFor("== Tavro Test =="));
  ASSERT_TRUE(session->WaitFor("Folder Location"));
  ASSERT_TRUE(session->WaitFor("The compressed files must be extracted before you can use them."));
  AnswerDestinationView(*session, "");
  ASSERT_TRUE(session->WaitFor("Preparing files"));
  ASSERT_TRUE(session->WaitFor("100% completed"));
  ASSERT_TRUE(session->WaitFor("Files Are Ready"));
  ASSERT_TRUE(session->WaitFor(stub_.out().string() + "/"));
  // No run command: only the folder question, proposed Yes; nobody sees a
  // desktop here, so the answer changes nothing.
  ASSERT_TRUE(session->WaitFor("Open the specified folder?\r\n[Y]es / [N]o  (Enter: Yes)"));
  session->Type("n");
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(TreeOf(stub_.out()), SevenZipTree(stub_.archive()));
  EXPECT_TRUE(stub_.LeftInTemp().empty());
}

TEST_F(TerminalTest, TheFolderLineEditsAsInAShell) {
  stub_.Pack(kFiles);
  const std::string root = stub_.root().string();
  const struct {
    std::string keys;
    std::string folder;
  } cases[] = {
      {std::string(kEndKey) + kBackspace + kBackspace + kBackspace + "edited" + kLeft + kLeft + "X", root + "/editXed"},
      {std::string(kCtrlU) + root + "/typed", root + "/typed"},
      {std::string(kCtrlW) + "word", root + "/word"},
      {std::string(kHome) + kCtrlK + root + "/\xc3\xa4nder", root + "/\xc3\xa4nder"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<PtySession> session = Start({});
    AnswerDestinationView(*session, c.keys);
    ASSERT_TRUE(session->WaitFor("Open the specified folder?")) << c.folder;
    session->Type("n");
    ProcessResult result = session->Wait();
    EXPECT_EQ(result.exit_code, 0) << c.folder << "\n" << result.err;
    EXPECT_EQ(TreeOf(c.folder), SevenZipTree(stub_.archive())) << c.folder;
    EXPECT_FALSE(fs::exists(stub_.out())) << c.folder;
  }
}

TEST_F(TerminalTest, AboutAndCancelAreReachable) {
  stub_.Pack(kFiles);
  struct Case {
    const char* name;
    std::string keys_at_the_folder;  // Escape or Ctrl-C there end at once
    bool about_first;
  } cases[] = {{"about, then cancel", "", true},
               {"escape at the folder", kEscape, false},
               {"Ctrl-C at the folder", kCtrlC, false}};
  for (const Case& c : cases) {
    std::unique_ptr<PtySession> session = Start({});
    ASSERT_TRUE(session->WaitFor("> " + stub_.out().string())) << c.name;
    if (!c.keys_at_the_folder.empty()) {
      session->Type(c.keys_at_the_folder);
    } else {
      session->Type(kEnter);
      ASSERT_TRUE(session->WaitFor("(Enter: Overwrite)"));
      session->Type(kEnter);
      ASSERT_TRUE(session->WaitFor("[A]bout"));
      session->Type("a");
      ASSERT_TRUE(session->WaitFor("Tavro Test: Tavro SFX 1.0, self-extracting archive stub"));
      // Back on the destination view: its questions again (Enter keeps each
      // answer), not its texts.
      ASSERT_TRUE(session->WaitFor("> " + stub_.out().string()));
      session->Type(kEnter);
      ASSERT_TRUE(session->WaitFor("(Enter: Overwrite)"));
      session->Type(kEnter);
      ASSERT_TRUE(session->WaitFor("[A]bout"));
      session->Type("c");
    }
    ProcessResult result = session->Wait();
    EXPECT_EQ(result.exit_code, 2) << c.name << "\n" << result.err;
    EXPECT_FALSE(fs::exists(stub_.out())) << c.name;
    EXPECT_TRUE(stub_.LeftInTemp().empty()) << c.name;
  }
}

TEST_F(TerminalTest, OverwriteQuestionAnsweredYesNoAndCancel) {
  stub_.Pack(kFiles);
  const struct {
    const char* key;
    const char* content;
    int status;
  } cases[] = {{"y", "read me\n", 0}, {"n", "old", 0}, {"c", "old", 2}, {kEnter, "read me\n", 0},
               {kCtrlC, "old", 2}};
  for (const auto& c : cases) {
    fs::remove_all(stub_.out());
    fs::create_directories(stub_.out());
    WriteFileBytes((stub_.out() / "README.txt").string(), "old");
    std::unique_ptr<PtySession> session = Start({"/a", "/q"});
    ASSERT_TRUE(session->WaitFor("Tavro Test: Confirm overwrite:"));
    ASSERT_TRUE(session->WaitFor("File: " + (stub_.out() / "README.txt").string()));
    ASSERT_TRUE(session->WaitFor("[Y]es / [N]o / [C]ancel  (Enter: Yes)"));
    session->Type(c.key);
    if (c.status == 0) {
      ASSERT_TRUE(session->WaitFor("Open the specified folder?"));
      session->Type("n");
    }
    ProcessResult result = session->Wait();
    EXPECT_EQ(result.exit_code, c.status) << c.key << "\n" << result.err;
    EXPECT_EQ(ReadFileBytes((stub_.out() / "README.txt").string()), c.content) << c.key;
    EXPECT_TRUE(stub_.LeftInTemp().empty()) << c.key;
  }
}

TEST_F(TerminalTest, FinishQuestionsDecideTheLaunch) {
  std::map<std::string, std::string> files = kFiles;
  files["run.sh"] = "#!/bin/sh\necho \"$@\" > launched.txt\n";
  stub_.Pack(files, {"--run", "run.sh"});
  const struct {
    const char* launch;
    bool launched;
  } cases[] = {{"y", true}, {kEnter, true}, {"n", false}};
  for (const auto& c : cases) {
    fs::remove_all(stub_.out());
    std::unique_ptr<PtySession> session = Start({"/a"});
    ASSERT_TRUE(session->WaitFor("Launch Tavro Test?\r\n[Y]es / [N]o  (Enter: Yes)"));
    session->Type(c.launch);
    // With a run command the folder is not proposed for opening.
    ASSERT_TRUE(session->WaitFor("Open the specified folder?\r\n[Y]es / [N]o  (Enter: No)"));
    session->Type(kEnter);
    ProcessResult result = session->Wait();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    if (c.launched) {
      ASSERT_TRUE(WaitForFile(stub_.out() / "launched.txt"));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_FALSE(fs::exists(stub_.out() / "launched.txt"));
    }
  }
}

// Ctrl-C typed on the terminal, and the other stop requests, during a run.
TEST_F(TerminalTest, StopRequestsDuringARunCancelIt) {
  fs::create_hard_link(SlowArchive(), stub_.archive());
  stub_.PackArchive();
  const struct {
    const char* name;
    int signal;  // 0: Ctrl-C typed
  } cases[] = {{"Ctrl-C", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const auto& c : cases) {
    const fs::path dest = stub_.root() / "dest";
    fs::remove_all(dest);
    std::unique_ptr<PtySession> session = Start({"/a", "/d", dest.string()});
    ASSERT_TRUE(session->WaitFor("Extracting: ")) << c.name;
    for (int i = 0; i < 10000 && !WritingIn(session->pid(), dest.string()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (c.signal == 0)
      session->Type(kCtrlC);
    else
      session->Signal(c.signal);
    ProcessResult result = session->Wait();
    EXPECT_TRUE(result.exited) << c.name;
    EXPECT_EQ(result.exit_code, 2) << c.name << "\n" << result.err;
    // Neither the file nor anything it was written under is left.
    EXPECT_TRUE(fs::is_empty(dest)) << c.name;
    EXPECT_TRUE(stub_.LeftInTemp().empty()) << c.name;
  }
}

// One line, redrawn in place, never wider than the terminal: the file name
// gives way first.
TEST_F(TerminalTest, ProgressIsOneLineShortenedToTheTerminalWidth) {
  fs::create_hard_link(SlowArchive(), stub_.archive());
  stub_.PackArchive();
  const fs::path dest = stub_.root() / "a-folder-with-a-long-name/and-another-one";
  std::unique_ptr<PtySession> session = Start({"/a", "/d", dest.string()}, "C", {}, 50);
  ASSERT_TRUE(session->WaitFor("Open the specified folder?"));
  session->Type("n");
  ProcessResult result = session->Wait();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The drawings of the line: each begins with a carriage return and ends
  // with "erase to the end of the line".
  const std::string& shown = session->shown();
  const size_t begin = shown.find("Please wait while the compressed files are being extracted.");
  const size_t end = shown.find("Files Are Ready");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  int drawings = 0;
  bool shortened = false;
  for (size_t at = shown.find('\r', begin); at != std::string::npos && at < end; at = shown.find('\r', at + 1)) {
    const size_t stop = shown.find("\x1b[K", at);
    if (stop == std::string::npos || stop > end) break;
    const std::string line = shown.substr(at + 1, stop - at - 1);
    if (line.empty() || line.find('\n') != std::string::npos) continue;
    ++drawings;
    EXPECT_LE(U16(line).size(), 49u) << line;
    // The wizard gives way from the left: the folders go first.
    if (line.find(".../and-another-one/big.txt") != std::string::npos) shortened = true;
  }
  EXPECT_GE(drawings, 2);
  EXPECT_TRUE(shortened) << shown.substr(begin, end - begin);
  EXPECT_NE(shown.find("100% completed", begin), std::string::npos);
}

// Right-to-left texts are printed as they are; the question answers with
// the language's own words.
TEST_F(TerminalTest, ARightToLeftLanguagesTexts) {
  stub_.Pack(kFiles);
  fs::create_directories(stub_.out());
  WriteFileBytes((stub_.out() / "README.txt").string(), "old");
  std::unique_ptr<PtySession> session = Start({"/a", "/q"}, "he_IL.UTF-8");
  ASSERT_TRUE(session->WaitFor(LanguageText("21-hebrew.txt", 34)));
  ASSERT_TRUE(session->WaitFor("Tavro Test: " + LanguageText("21-hebrew.txt", 29)));
  ASSERT_TRUE(session->WaitFor(LanguageText("21-hebrew.txt", 30) + ": " + (stub_.out() / "README.txt").string()));
  // "&Yes", "&No", "&Cancel" of the language, each with its marked key.
  const std::string yes = LanguageText("21-hebrew.txt", 14), no = LanguageText("21-hebrew.txt", 15);
  ASSERT_EQ(yes.rfind("&", 0), 0u) << yes;
  ASSERT_TRUE(session->WaitFor("[" + yes.substr(1, 2) + "]" + yes.substr(3)));
  session->Type(yes.substr(1, 2));
  ASSERT_TRUE(session->WaitFor(LanguageText("21-hebrew.txt", 48)));
  ASSERT_TRUE(session->WaitFor(WithoutMark(LanguageText("21-hebrew.txt", 49)) + "?"));
  session->Type(no.substr(1, 2));
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(ReadFileBytes((stub_.out() / "README.txt").string()), "read me\n");
}

// /s on a terminal asks nothing either; its messages take the progress
// line's place and end the run.
TEST_F(TerminalTest, SilentRunOnATerminalAsksNothing) {
  stub_.Pack(kFiles);
  // A folder where a file goes cannot be replaced: the run counts a failure.
  fs::create_directories(stub_.out() / "README.txt");
  std::unique_ptr<PtySession> session = Start({"/s"});
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 1) << result.err;
  const std::string message = "Tavro Test: " + LanguageText("01-english.txt", 33) + "\r\n";
  EXPECT_NE(result.err.find("\r\x1b[K" + message), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("(Enter:"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFileBytes((stub_.out() / "docs/notes.txt").string()), "notes\n");
}

// /t: the terminal even where a window could open.
TEST_F(TerminalTest, TerminalSwitchWinsOverADisplay) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display to pass over";
  stub_.Pack(kFiles);
  std::unique_ptr<PtySession> session = Start({"/t"}, "C", {std::string("DISPLAY=") + display});
  ASSERT_TRUE(session->WaitFor("> " + stub_.out().string()));
  session->Type(kEscape);
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 2) << result.err;
  EXPECT_TRUE(stub_.LeftInTemp().empty());
}

}  // namespace
}  // namespace tavro::testing
