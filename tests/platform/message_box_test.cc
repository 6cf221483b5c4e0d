#include <fcntl.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/env_linux.h"
#include "tests/platform/env_test_support.h"
#include "tests/support/private_display.h"

namespace tavro {
namespace {

struct ChildResult {
  int answer = -1;
  std::string err;
};

// Shows one message box in a child process (GTK keeps its state per
// process) and returns its answer and what it wrote to standard error.
// `before` runs in the child first.
ChildResult ShowInChild(const std::string& caption, const std::string& text, MessageButtons buttons,
                        void (*before)()) {
  int err_pipe[2];
  if (pipe(err_pipe) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // Nobody at a terminal either: nothing may be asked.
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(err_pipe[1], 2);
    close(err_pipe[0]);
    alarm(30);  // a dialog nobody answers must not hang the test
    if (before) before();
    LinuxEnv env;
    MessageAnswer answer = env.ShowMessageBox(testing::U16(caption), testing::U16(text),
                                              MessageIcon::kError, buttons);
    _exit(int(answer));
  }
  close(err_pipe[1]);
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = read(err_pipe[0], buffer, sizeof buffer)) > 0;) result.err.append(buffer, size_t(n));
  close(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.answer = WEXITSTATUS(status);
  return result;
}

void NoDisplay() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

// Nobody to ask: the caption and the text go to standard error, and the
// proposed answer is taken.
TEST(MessageBox, WithoutADisplayOrTerminalCaptionAndTextGoToStandardError) {
  ChildResult ok = ShowInChild("Tavro", "Line one\r\nLine two \xc3\xa4\rthree", MessageButtons::kOk, NoDisplay);
  EXPECT_EQ(ok.answer, int(MessageAnswer::kOk));
  EXPECT_EQ(ok.err, "Tavro: Line one\nLine two \xc3\xa4\nthree\n");

  ChildResult question = ShowInChild("Product", "Overwrite?", MessageButtons::kYesNoCancel, NoDisplay);
  EXPECT_EQ(question.answer, int(MessageAnswer::kYes));
  EXPECT_EQ(question.err, "Product: Overwrite?\n");
}

TEST(MessageBox, DisplayThatCannotBeOpenedCountsAsNone) {
  ChildResult ok = ShowInChild("Tavro", "text", MessageButtons::kOk, [] {
    setenv("DISPLAY", ":4711", 1);
    unsetenv("WAYLAND_DISPLAY");
  });
  EXPECT_EQ(ok.answer, int(MessageAnswer::kOk));
  EXPECT_NE(ok.err.find("Tavro: text\n"), std::string::npos);
}

// A display of the test's own, so that windows of other tests running at
// the same time cannot take the keyboard focus.
std::string g_display;

// Under a display: the dialog appears with the caption as its title, and
// each key gives its answer.
TEST(MessageBox, DialogAnswersByKey) {
  if (std::system("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
    GTEST_SKIP() << "xdotool or Xvfb missing";
  testing::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  g_display = display.name();
  struct Case {
    MessageButtons buttons;
    const char* key;
    MessageAnswer answer;
  };
  const Case cases[] = {
      {MessageButtons::kOk, "Return", MessageAnswer::kOk},
      {MessageButtons::kYesNoCancel, "Return", MessageAnswer::kYes},
      {MessageButtons::kYesNoCancel, "alt+n", MessageAnswer::kNo},
      {MessageButtons::kYesNoCancel, "Escape", MessageAnswer::kCancel},
  };
  int round = 0;
  for (const Case& c : cases) {
    const std::string caption = "Tavro test box " + std::to_string(++round);
    // The key is sent from a helper once the dialog has been mapped, and sent
    // again if the dialog is still there a few seconds later: on a busy
    // machine a key that arrives before the dialog takes input is lost. The
    // next dialog opens only after the helper has ended, so no repeated key
    // can reach it, and `timeout` bounds a focus wait on a vanishing window.
    const std::string find = "xdotool search --onlyvisible --name '" + caption + "'";
    const std::string done = ::testing::TempDir() + "key-helper-done-" + std::to_string(getpid());
    std::remove(done.c_str());
    const std::string command =
        "(export DISPLAY=" + g_display + "; timeout 60 xdotool search --sync --onlyvisible --name '" + caption +
        "'; for try in 1 2 3 4 5; do sleep 0.5; timeout 5 " + find + " windowfocus --sync key --clearmodifiers " +
        c.key + "; for i in $(seq 16); do " + find + " || break 2; sleep 0.25; done; done; touch '" + done +
        "') >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ChildResult result = ShowInChild(caption, "Question?", c.buttons, [] {
      setenv("DISPLAY", g_display.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
    });
    for (int i = 0; i < 700 && access(done.c_str(), F_OK) != 0; ++i) usleep(100000);
    EXPECT_EQ(result.answer, int(c.answer)) << c.key;
  }
}

}  // namespace
}  // namespace tavro
