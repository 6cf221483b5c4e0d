// Encrypted archives: the password given on the command line, from a file,
// or typed into the window's masked question, and what a wrong one does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/support/pty_session.h"
#include "tests/ui/packed_stub_support.h"
#include "tests/ui/ui_test_support.h"

namespace tavro::testing {
namespace {

// Packs an archive encrypted with kPassword behind the stub, runs the package and checks its exit
// status and the files it leaves. PackEncrypted builds the package, ExpectedTree lets 7z extract
// the same archive as the reference, and ExpectNoPassword searches the run's output. The password
// arrives by switch in unattended runs, by xdotool keys in the window tests and by typed bytes in
// the terminal test. The expected status is 0 after extraction, 1 for a missing, unreadable or
// finally wrong password, and 2 for a cancel. Every run must also leave the temp folder empty.
const char kPassword[] = "s3cret pass";
const char kEnterText[] = "Please enter the password";
const char kWrongText[] = "Incorrect Password. Please try again.";
// The standard-error line that names the archive.
const char kPasswordCause[] = "encrypted archive: no password or a wrong one";

struct Kind {
  const char* name;
  const char* options;  // for 7z a, after the password
  const char* archive;  // the archive's name beside the stub
};
// The order matters: the window and terminal tests pick entries by index, 0 for encrypted data
// alone and 1 for encrypted names. 7z adds .001 to the archive name when it splits, so the last
// entry names the first volume.
const Kind kKinds[] = {
    {"encrypted data", "", "Setup.7z"},
    {"encrypted names", "-mhe=on", "Setup.7z"},
    {"encrypted volume set", "-mhe=on -v40k", "Setup.7z.001"},
};

// Packs an encrypted archive of a few files, one of them large enough to
// make the volume set several volumes long.
void PackEncrypted(PackedStub& stub, const Kind& kind, const std::vector<std::string>& options = {}) {
  const fs::path source = stub.root() / "source";
  fs::create_directories(source / "docs");
  WriteFileBytes((source / "README.txt").string(), "read me\n");
  WriteFileBytes((source / "docs" / "notes.txt").string(), "notes\n");
  // With -v40k a volume holds 40960 bytes, so 150000 bytes that do not compress fill three volumes
  // and part of a fourth.
  WriteFileBytes((source / "noise.bin").string(), NoiseBytes(150000, 7));
  // The cd makes 7z store names relative to the source folder. The password contains a space and
  // stands within single quotes, so it must not contain a single quote itself. The kind's options
  // stay unquoted because the shell has to split "-mhe=on -v40k" into two arguments.
  const std::string command = "cd '" + source.string() + "' && 7z a -bso0 -bsp0 '-p" + kPassword + "' " +
                              kind.options + " '" + stub.archive().string() + "' . >/dev/null";
  // A failed assertion returns from this helper only: the test is marked failed, but its caller
  // goes on.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> pack = {"--archive", kind.archive};
  pack.insert(pack.end(), options.begin(), options.end());
  stub.PackArchive(pack);
}

std::map<std::string, std::string> ExpectedTree(const PackedStub& stub, const Kind& kind) {
  // The folder must outlive TreeOf, which reads the files into the returned map.
  TempFolder out;
  const std::string command = "7z x -y -bso0 -bsp0 -bse0 '-p" + std::string(kPassword) + "' '-o" + out.path() +
                              "' '" + (stub.root() / kind.archive).string() + "'";
  // An empty map stands for a failed 7z and does not equal a tree that holds files.
  if (std::system(command.c_str()) != 0) return {};
  return TreeOf(out.path());
}

// Whatever the run said, the password is not in it.
void ExpectNoPassword(const ProcessResult& run, const std::vector<std::string>& passwords) {
  // Passwords must not be empty, since find("") matches at 0 in any text, nor be words that a
  // legitimate message contains.
  for (const std::string& password : passwords) {
    EXPECT_EQ(run.out.find(password), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(password), std::string::npos) << run.err;
  }
}

class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PackedStub::Available()) GTEST_SKIP() << "stub or packer not built (or a sanitizer build)";
  }
};

// Unattended: /p or /p @FILE, right or wrong, or none at all. A wrong
// password writes no file.
TEST_F(PasswordTest, UnattendedRunsTakeThePasswordFromTheCommandLine) {
  for (const Kind& kind : kKinds) {
    PackedStub stub;
    PackEncrypted(stub, kind);
    const std::string file = (stub.root() / "password.txt").string();
    // Only the first line counts, without its CR LF: the run given this file has to succeed.
    WriteFileBytes(file, std::string(kPassword) + "\r\nsecond line\n");
    const std::string wrong_file = (stub.root() / "wrong.txt").string();
    WriteFileBytes(wrong_file, "not it");
    const struct {
      const char* name;
      std::vector<std::string> arguments;
      int status;
      const char* message;  // nullptr: none
    } cases[] = {
        {"right", {"/p", kPassword}, 0, nullptr},
        {"right from a file", {"/p", "@" + file}, 0, nullptr},
        {"wrong", {"/p", "not it"}, 1, kWrongText},
        {"wrong from a file", {"/p", "@" + wrong_file}, 1, kWrongText},
        {"none", {}, 1, kEnterText},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
      // The cases share one stub, so files extracted by "right" would otherwise still be there
      // when "wrong" expects an empty tree.
      fs::remove_all(stub.out());
      std::vector<std::string> arguments = {"/s"};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      ProcessResult run = stub.Run(arguments);
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.exit_code, c.status) << run.err;
      if (c.message) {
        // The whole text is compared, so an extra line fails too. For the volume set the path is
        // that of the .001 file.
        EXPECT_EQ(run.err, (stub.root() / kind.archive).string() + ": " + kPasswordCause + "\n" +
                               UnattendedMessage(kPackedProduct, c.message));
        EXPECT_TRUE(TreeOf(stub.out()).empty());
      } else {
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(TreeOf(stub.out()) == ExpectedTree(stub, kind));
      }
      ExpectNoPassword(run, {kPassword, "not it"});
      EXPECT_TRUE(stub.LeftInTemp().empty());
    }
  }
}

TEST_F(PasswordTest, APasswordFileThatCannotBeReadEndsTheRun) {
  PackedStub stub;
  PackEncrypted(stub, kKinds[0]);
  const std::string missing = (stub.root() / "missing.txt").string();
  ProcessResult run = stub.Run({"/s", "/p", "@" + missing});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Tavro: the password file cannot be read: " + missing + ": No such file or directory\n" +
                         UnattendedMessage("Tavro", "The password file cannot be read: " + missing));
  // Stricter than an empty tree: the destination folder itself must not have been made.
  EXPECT_FALSE(fs::exists(stub.out()));
  EXPECT_TRUE(stub.LeftInTemp().empty());
}

// The window's masked question, answered with real keys on a display of the
// test's own.
struct Answer {
  std::string text;  // typed first
  // An xdotool key name, such as Return or Escape, pressed after the text.
  std::string key;
};

class PasswordWindowTest : public PasswordTest {
 protected:
  void SetUp() override {
    PasswordTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be checked here.
    if (IsSkipped()) return;
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool missing";
    ASSERT_FALSE(display_.name().empty());
  }

  // Waits for a dialog of the product's caption not seen before (the main
  // window, of the same caption, has the wizard's size), types `text` into
  // it and presses `key`.
  bool AnswerNextDialog(const Answer& answer) {
    // The assignment covers a single command, so the prefix is repeated for every xdotool call in
    // the chain below.
    const std::string x = "DISPLAY=" + display_.name() + " xdotool ";
    // 150 attempts with a pause of 200 ms give a dialog at least 30 seconds to appear.
    for (int attempt = 0; attempt < 150; ++attempt) {
      const std::string ids =
          CommandOutput(x + "search --onlyvisible --name '^" + std::string(kPackedProduct) + "$' 2>/dev/null");
      size_t at = 0;
      for (size_t end; (end = ids.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string id = ids.substr(at, end - at);
        if (seen_.count(id)) continue;
        // The main window is told apart by its size alone; if the wizard's size changes, this text
        // must follow, or the keys go to the wrong window.
        if (CommandOutput(x + "getwindowgeometry " + id + " 2>/dev/null").find("491x304") != std::string::npos) {
          seen_.insert(id);
          continue;
        }
        // Marked before the keys are sent, so that a dialog still closing is not taken for the
        // next one.
        seen_.insert(id);
        // Focus comes first because the keys are sent to whichever window has it; --sync waits
        // until the change has happened.
        std::string command = x + "windowfocus --sync " + id;
        if (!answer.text.empty()) command += " && " + x + "type --delay 10 '" + answer.text + "'";
        command += " && " + x + "key " + answer.key;
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
      }
      usleep(200000);
    }
    return false;
  }

  PrivateDisplay display_;
  // Window ids already answered or recognised as the main window.
  std::set<std::string> seen_;
};

TEST_F(PasswordWindowTest, TheTypedPasswordIsAskedAgainWhenWrong) {
  const Answer right = {kPassword, "Return"};
  const struct {
    const char* name;
    size_t kind;
    // Three wrong passwords need four answers: the last has no text and only presses Return on the
    // closing message.
    std::vector<Answer> answers;  // one per dialog, in order
    int status;
    bool extracted;
  } cases[] = {
      {"right", 0, {right}, 0, true},
      {"right, names encrypted", 1, {right}, 0, true},
      {"wrong, then right", 0, {{"wrong1", "Return"}, right}, 0, true},
      {"three wrong, then the message",
       1,
       {{"wrong1", "Return"}, {"wrong2", "Return"}, {"wrong3", "Return"}, {"", "Return"}},
       1,
       false},
      {"cancel", 0, {{"", "Escape"}}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use one display, where a later run's window may get an id that an earlier one had.
    seen_.clear();
    PackedStub stub;
    PackEncrypted(stub, kKinds[c.kind], {"--no-finish-view"});
    // A run left waiting by a failed step ends by the timeout, with its own status.
    RunningProcess run({"/usr/bin/timeout", "60", stub.setup().string(), "/a"},
                       stub.Environment({"DISPLAY=" + display_.name()}));
    ASSERT_TRUE(run.started());
    // EXPECT rather than ASSERT, so that a missed dialog still leads to Wait and the exit status
    // is reported.
    for (const Answer& answer : c.answers) EXPECT_TRUE(AnswerNextDialog(answer)) << answer.text << answer.key;
    ProcessResult result = run.Wait();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, c.status) << result.err;
    if (c.extracted)
      EXPECT_TRUE(TreeOf(stub.out()) == ExpectedTree(stub, kKinds[c.kind]));
    else
      EXPECT_TRUE(TreeOf(stub.out()).empty());
    ExpectNoPassword(result, {kPassword, "wrong1", "wrong2", "wrong3"});
    EXPECT_TRUE(stub.LeftInTemp().empty());
  }
}

// The same question on a terminal: nothing typed is shown.
TEST_F(PasswordTest, OnATerminalThePasswordIsReadWithoutEcho) {
  // The Enter key sends a carriage return on a terminal, not a line feed.
  const std::string enter = "\r";
  const struct {
    const char* name;
    std::vector<std::string> typed;  // one per question, in order
    int status;
    bool extracted;
  } cases[] = {
      {"right", {kPassword + enter}, 0, true},
      {"wrong, then right", {"wrong1" + enter, kPassword + enter}, 0, true},
      {"three wrong, then the message", {"wrong1" + enter, "wrong2" + enter, "wrong3" + enter, enter}, 1, false},
      {"cancel", {"\x1b"}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackedStub stub;
    PackEncrypted(stub, kKinds[1], {"--no-finish-view"});
    PtySession session({stub.setup().string(), "/a"}, stub.Environment());
    ASSERT_TRUE(session.started());
    for (size_t i = 0; i < c.typed.size(); ++i) {
      // Questions are awaited with the product's name in front, the closing message by its text
      // alone. With three wrong passwords, i = 0 waits for the first question, i = 1 and 2 for the
      // repeated one, and i = 3, the last with status 1, for the message that a bare Enter
      // dismisses. The cancel case has status 2, so its single step still waits for the question.
      if (i + 1 < c.typed.size() || c.status != 1)
        ASSERT_TRUE(session.WaitFor(std::string(kPackedProduct) + ": " + (i == 0 ? kEnterText : kWrongText)));
      else
        ASSERT_TRUE(session.WaitFor(kWrongText));
      session.Type(c.typed[i]);
    }
    ProcessResult result = session.Wait();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, c.status) << result.err;
    EXPECT_EQ(TreeOf(stub.out()).empty(), !c.extracted);
    if (c.extracted) {
      EXPECT_TRUE(TreeOf(stub.out()) == ExpectedTree(stub, kKinds[1]));
    }
    // An echoed password would be part of the session's output, so this search is what proves that
    // typing stays hidden.
    ExpectNoPassword(result, {kPassword, "wrong1", "wrong2", "wrong3"});
    EXPECT_TRUE(stub.LeftInTemp().empty());
  }
}

}  // namespace
}  // namespace tavro::testing
