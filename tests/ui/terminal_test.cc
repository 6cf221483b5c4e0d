// The wizard on a terminal: the packed stub started on a pseudo-terminal
// without a display, driven by typed keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include "tests/support/private_display.h"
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

// The terminal's lines joined again where the wizard broke them.
std::string Unwrapped(std::string text) {
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, " ");
  return text;
}

// Cells of one line on a UTF-8 terminal (the tests' texts hold no wide characters).
size_t Cells(const std::string& line) { return U16(line).size(); }

// The drawings of the progress line from `begin` on: each begins with a
// carriage return and ends with "erase to the end of the line".
std::vector<std::string> Drawings(const std::string& shown, size_t begin) {
  std::vector<std::string> drawings;
  for (size_t at = shown.find('\r', begin); at != std::string::npos; at = shown.find('\r', at + 1)) {
    const size_t stop = shown.find("\x1b[K", at);
    if (stop == std::string::npos) break;
    const std::string line = shown.substr(at + 1, stop - at - 1);
    if (line.empty() || line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) continue;
    drawings.push_back(line);
  }
  return drawings;
}

// Every line shown from `begin` on that the program wrote whole (not the
// progress line's drawings, not the folder line being edited).
std::vector<std::string> WrittenLines(const std::string& shown, size_t begin) {
  std::vector<std::string> lines;
  size_t start = begin;
  for (size_t end; (end = shown.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = shown.substr(start, end - start);
    if (line.find('\r') == std::string::npos && line.find("\x1b[K") == std::string::npos && line.rfind("> ", 0) != 0)
      lines.push_back(line);
  }
  return lines;
}

// An archive that takes a run of a second or more: SlowArchive's file twice.
const fs::path& SlowerArchive() {
  static TempFolder* folder = nullptr;
  static fs::path archive;
  if (folder) return archive;
  folder = new TempFolder();  // lives as long as the test program
  const std::string command = "cd " + ShellQuoted(folder->path()) + " && 7z x -bso0 -bsp0 " +
                              ShellQuoted(SlowArchive().string()) + " >/dev/null && cp big.txt big2.txt && " +
                              "7z a -bso0 -bsp0 -m0=LZMA -mx1 -ms=off big.7z big.txt big2.txt >/dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
  fs::remove(*folder / "big.txt");
  fs::remove(*folder / "big2.txt");
  archive = *folder / "big.7z";
  return archive;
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
  // What the run came to, on a line of its own below the progress line.
  ASSERT_TRUE(session->WaitFor("\x1b[K\r\n2 files, 14 B in "));
  ASSERT_TRUE(session->WaitFor("Files Are Ready"));
  ASSERT_TRUE(session->WaitFor(stub_.out().string() + "/"));
  // No run command, and no desktop that could show the folder: nothing is
  // asked, the wizard ends.
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("Open the specified folder?"), std::string::npos) << result.err;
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
    ProcessResult result = session->Wait();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("Open the specified folder?"), std::string::npos) << result.err;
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
    ASSERT_TRUE(session->WaitFor("% completed")) << c.name;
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

// The keys of the window's views on the terminal: at each question of the
// destination view Enter takes the proposed answer and Escape cancels;
// on the finish view Enter takes the proposed answer and Escape finishes
// with the actions as they stand, as Finish does.
TEST_F(TerminalTest, EnterAndEscapeOnTheDestinationAndFinishViews) {
  std::map<std::string, std::string> files = kFiles;
  files["run.sh"] = "#!/bin/sh\necho \"$@\" > launched.txt\n";
  stub_.Pack(files, {"--run", "run.sh"});
  const std::string folder = "> " + stub_.out().string(), mode = "(Enter: Overwrite)",
                    buttons = "[N]ext > / [C]ancel / [A]bout  (Enter: Next >)",
                    launch = "Launch Tavro Test?\r\n[Y]es / [N]o  (Enter: Yes)";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;  // what is shown, then the key typed
    int status;
    bool extracted;  // and the run command launched
  } cases[] = {
      {"Escape at the folder", {{folder, kEscape}}, 2, false},
      {"Escape at the overwrite mode", {{folder, kEnter}, {mode, kEscape}}, 2, false},
      {"Escape at the buttons", {{folder, kEnter}, {mode, kEnter}, {buttons, kEscape}}, 2, false},
      {"Enter throughout", {{folder, kEnter}, {mode, kEnter}, {buttons, kEnter}, {launch, kEnter}}, 0, true},
      {"Escape at the finish", {{folder, kEnter}, {mode, kEnter}, {buttons, kEnter}, {launch, kEscape}}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(stub_.out());
    std::unique_ptr<PtySession> session = Start({});
    for (const auto& [shown, key] : c.steps) {
      ASSERT_TRUE(session->WaitFor(shown)) << shown;
      session->Type(key);
    }
    ProcessResult result = session->Wait();
    EXPECT_EQ(result.exit_code, c.status) << result.err;
    EXPECT_EQ(fs::exists(stub_.out() / "README.txt"), c.extracted);
    if (c.extracted) {
      EXPECT_TRUE(WaitForFile(stub_.out() / "launched.txt"));
    }
    EXPECT_TRUE(stub_.LeftInTemp().empty());
  }
}

// On the progress view Cancel is the default button: Enter presses it, as
// Escape does, and the run stops leaving nothing behind.
TEST_F(TerminalTest, EnterAndEscapeDuringARunCancelIt) {
  fs::create_hard_link(SlowArchive(), stub_.archive());
  stub_.PackArchive();
  for (const char* key : {kEnter, kEscape}) {
    SCOPED_TRACE(key == kEnter ? "Enter" : "Escape");
    const fs::path dest = stub_.root() / "dest";
    fs::remove_all(dest);
    std::unique_ptr<PtySession> session = Start({"/a", "/d", dest.string()});
    ASSERT_TRUE(session->WaitFor("% completed"));
    for (int i = 0; i < 10000 && !WritingIn(session->pid(), dest.string()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    session->Type(key);
    ProcessResult result = session->Wait();
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_TRUE(fs::is_empty(dest));
    EXPECT_TRUE(stub_.LeftInTemp().empty());
  }
}

// One line, redrawn in place, at the terminal's width as it is at each
// drawing: at 120 columns the bar, the percentage, the amount, the rate, the
// time left and the file; narrowed to 40 the bar, the percentage and the
// time left. Then the closing line, and no question about a folder that no
// desktop could open.
TEST_F(TerminalTest, ProgressLineFitsTheTerminalAsItIsResized) {
  fs::create_hard_link(SlowerArchive(), stub_.archive());
  stub_.PackArchive();
  const fs::path dest = stub_.root() / "a-folder-with-a-long-name/and-another-one";
  std::unique_ptr<PtySession> session = Start({"/a", "/d", dest.string()}, "C", {}, 120);
  ASSERT_TRUE(session->WaitFor("Please wait while the compressed files are being extracted."));
  const size_t begin = session->shown().size();
  // A rate once the run has gone on for a while; then the terminal narrows.
  ASSERT_TRUE(session->WaitFor(" MiB/s  "));
  session->Resize(40);
  const size_t resized = session->shown().size();
  ASSERT_TRUE(session->WaitFor(" MiB in "));
  ProcessResult result = session->Wait();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string& shown = session->shown();
  const size_t end = shown.find(" MiB in ", begin);
  ASSERT_NE(end, std::string::npos);
  const std::vector<std::string> wide = Drawings(shown.substr(0, resized), begin);
  const std::vector<std::string> narrow = Drawings(shown.substr(0, end), resized);
  ASSERT_FALSE(wide.empty());
  ASSERT_FALSE(narrow.empty());
  bool every_part = false;
  for (const std::string& line : wide) {
    EXPECT_LE(Cells(line), 119u) << line;
    if (line.rfind("[#", 0) == 0 && line.find("% completed  ") != std::string::npos &&
        line.find(" / 64.0 MiB  ") != std::string::npos && line.find(" MiB/s  ") != std::string::npos &&
        line.find(" left  ") != std::string::npos && line.find("/and-another-one/big") != std::string::npos)
      every_part = true;
  }
  EXPECT_TRUE(every_part) << wide.back();
  // The drawings made after the resize fit 40 columns (one on its way may
  // still be as wide as before); the last, at 100%, surely does.
  size_t narrowed = 0;
  for (const std::string& line : narrow) {
    EXPECT_LE(Cells(line), 119u) << line;
    if (Cells(line) <= 39) {
      ++narrowed;
      EXPECT_EQ(line.rfind("[", 0), 0u) << line;
      EXPECT_NE(line.find("% completed"), std::string::npos) << line;
    }
  }
  EXPECT_GE(narrowed, 2u);
  EXPECT_LE(Cells(narrow.back()), 39u) << narrow.back();
  EXPECT_NE(narrow.back().find("100% completed"), std::string::npos) << narrow.back();
  // The closing line starts a line of its own: the files, bytes and seconds.
  const size_t closing = shown.rfind("\r\n", end);
  ASSERT_NE(closing, std::string::npos);
  EXPECT_EQ(shown.substr(closing + 2, end + 8 - closing - 2), "2 files, 64.0 MiB in ");
  for (const std::string& line : WrittenLines(shown, end)) EXPECT_LE(Cells(line), 39u) << line;
  EXPECT_EQ(shown.find("Open the specified folder?"), std::string::npos);
}

// At 40 columns every text is broken between words to fit, the choices
// among answers between choices.
TEST_F(TerminalTest, TextsAreWrappedToANarrowTerminal) {
  stub_.Pack(kFiles);
  fs::create_directories(stub_.out());
  WriteFileBytes((stub_.out() / "README.txt").string(), "old");
  std::unique_ptr<PtySession> session = Start({"/q"}, "C", {}, 40);
  ASSERT_TRUE(session->WaitFor("The compressed files must be extracted\r\nbefore you can use them."));
  ASSERT_TRUE(session->WaitFor("> "));
  session->Type(kEnter);
  ASSERT_TRUE(session->WaitFor("C[o]nfirm / S[k]ip / O[v]erwrite\r\n(Enter: Confirm)"));
  session->Type(kEnter);
  ASSERT_TRUE(session->WaitFor("[N]ext > / [C]ancel / [A]bout\r\n(Enter: Next >)"));
  session->Type(kEnter);
  // The answer echoed behind the offer fits its line too.
  ASSERT_TRUE(session->WaitFor("[Y]es / [N]o / [C]ancel\r\n(Enter: Yes) "));
  session->Type("y");
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const std::string& line : WrittenLines(result.err, 0)) EXPECT_LE(Cells(line), 39u) << line;
  // No word was cut.
  const std::string text = Unwrapped(result.err);
  EXPECT_NE(text.find("The compressed files have been extracted and saved to the folder you specified."),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFileBytes((stub_.out() / "README.txt").string()), "read me\n");
}

// Cells of a line of UTF-8 text: Chinese, Japanese and Korean characters
// (and full-width forms) take two.
size_t WideCells(const std::string& line) {
  size_t cells = 0;
  for (char16_t c : U16(line))
    cells += ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
              (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60))
                 ? 2
                 : 1;
  return cells;
}

// Wide characters count two cells when a paragraph is fitted: no line of
// the destination view's text is wider than the terminal, the lines are
// filled, and together they are the language's text.
TEST_F(TerminalTest, WideCharactersCountTwoCellsWhenWrapping) {
  stub_.Pack(kFiles);
  const struct {
    const char* lang;
    const char* file;
  } cases[] = {{"ja_JP.UTF-8", "06-japanese.txt"}, {"zh_CN.UTF-8", "11-chinese-simplified.txt"},
               {"ko_KR.UTF-8", "07-korean.txt"}};
  for (const auto& c : cases) {
    std::unique_ptr<PtySession> session = Start({}, c.lang, {}, 40);
    ASSERT_TRUE(session->WaitFor("> ")) << c.lang;
    session->Type(kEscape);
    ProcessResult result = session->Wait();
    const std::string paragraph = LanguageText(c.file, 22);
    std::string joined;
    size_t widest = 0;
    for (const std::string& line : WrittenLines(result.err, 0)) {
      EXPECT_LE(WideCells(line), 39u) << c.lang << ": " << line;
      if (paragraph.find(line) == std::string::npos) continue;
      joined += line;
      widest = std::max(widest, WideCells(line));
    }
    // Blanks where lines were broken go: compare without them.
    std::string bare = paragraph;
    bare.erase(std::remove(bare.begin(), bare.end(), ' '), bare.end());
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, bare) << c.lang << "\n" << result.err;
    EXPECT_GE(widest, 36u) << c.lang;
  }
}

// The folder is offered for opening only where something could show it: a
// display named and the desktop's opener on the PATH (/t keeps the wizard
// on the terminal).
TEST_F(TerminalTest, OpeningTheFolderIsOfferedOnlyWhereADesktopCouldShowIt) {
  stub_.Pack(kFiles);
  const fs::path empty_bin = stub_.root() / "empty-bin";
  fs::create_directories(empty_bin);
  const struct {
    const char* name;
    std::vector<std::string> extra;
    std::string path;
    bool offered;
  } cases[] = {
      {"no display", {}, "/usr/bin:/bin", false},
      {"a display, no opener", {"DISPLAY=:97"}, empty_bin.string(), false},
      {"a Wayland display, no opener", {"WAYLAND_DISPLAY=wayland-9"}, empty_bin.string(), false},
      {"a display and an opener", {"DISPLAY=:97"}, "/usr/bin:/bin", true},
  };
  for (const auto& c : cases) {
    fs::remove_all(stub_.out());
    std::vector<std::string> environment = stub_.Environment(c.extra);
    for (std::string& variable : environment)
      if (variable.rfind("PATH=", 0) == 0) variable = "PATH=" + c.path;
    std::vector<std::string> argv = {stub_.setup().string(), "/t", "/a"};
    PtySession session(argv, environment);
    ASSERT_TRUE(session.started()) << c.name;
    ASSERT_TRUE(session.WaitFor("Files Are Ready")) << c.name;
    if (c.offered) {
      // No: nothing is started on the display named, which is not there.
      ASSERT_TRUE(session.WaitFor("Open the specified folder?\r\n[Y]es / [N]o  (Enter: Yes)")) << c.name;
      session.Type("n");
    }
    ProcessResult result = session.Wait();
    EXPECT_EQ(result.exit_code, 0) << c.name << "\n" << result.err;
    EXPECT_EQ(result.err.find("Open the specified folder?") != std::string::npos, c.offered) << c.name;
    EXPECT_EQ(TreeOf(stub_.out()), SevenZipTree(stub_.archive())) << c.name;
  }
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
  const std::string yes = LanguageText("21-hebrew.txt", 14);
  ASSERT_EQ(yes.rfind("&", 0), 0u) << yes;
  ASSERT_TRUE(session->WaitFor("[" + yes.substr(1, 2) + "]" + yes.substr(3)));
  session->Type(yes.substr(1, 2));
  ASSERT_TRUE(session->WaitFor(LanguageText("21-hebrew.txt", 48)));
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // No desktop: opening the folder is not offered.
  EXPECT_EQ(result.err.find(WithoutMark(LanguageText("21-hebrew.txt", 49))), std::string::npos) << result.err;
  EXPECT_EQ(ReadFileBytes((stub_.out() / "README.txt").string()), "read me\n");
}

// /s on a terminal asks nothing either; the failed item's line and the
// message each start on a line of their own below the progress line, and
// the message is wrapped to the terminal's width.
TEST_F(TerminalTest, SilentRunOnATerminalAsksNothing) {
  stub_.Pack(kFiles);
  // A folder where a file goes cannot be replaced: the run counts a failure.
  fs::create_directories(stub_.out() / "README.txt");
  std::unique_ptr<PtySession> session = Start({"/s"});
  ProcessResult result = session->Wait();
  EXPECT_EQ(result.exit_code, 1) << result.err;
  const std::string message = "Tavro Test: " + LanguageText("01-english.txt", 33);
  const std::string fault = (stub_.out() / "README.txt").string() + ": ";
  EXPECT_NE(result.err.find("\x1b[K\r\n" + fault), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\r\n" + message.substr(0, 40)), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(message), std::string::npos) << "not wrapped at 80 columns";
  EXPECT_NE(Unwrapped(result.err).find(message), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("(Enter:"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFileBytes((stub_.out() / "docs/notes.txt").string()), "notes\n");
}

// /t: the terminal even where a window could open.
TEST_F(TerminalTest, TerminalSwitchWinsOverADisplay) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') TAVRO_SKIP_WITHOUT_DISPLAY("no display to pass over");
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
