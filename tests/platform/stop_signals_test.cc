// Stop requests in a child process of the test's own, with real signals.
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <string>

#include "tests/platform/env_test_support.h"
#include "tests/support/process.h"

namespace tavro {
namespace {

// In the child: what the stop requests left of a work folder with a copy.
struct Outcome {
  int status = -1;  // exit status, or 100 + the signal that killed it
  bool copy_left = false, folder_left = false;
};

// Runs `body` in a child whose work folder (with its copy) the stop
// requests know; the child ends with 0 when `body` returns.
Outcome RunInChild(const std::function<void()>& body) {
  testing::TempFolder temp;
  const std::string folder = temp / "work/";
  const std::string copy = folder + "7Z.DLL";
  mkdir(folder.c_str(), 0700);
  testing::WriteFileBytes(copy, "image");
  const pid_t pid = fork();
  if (pid == 0) {
    stop_signals::Install(testing::U16(copy), testing::U16(folder));
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  outcome.copy_left = testing::FileExists(copy);
  outcome.folder_left = testing::FileExists(folder);
  return outcome;
}

TEST(StopSignals, OutsideARunEachSignalEndsAtOnceAndRemovesTheWorkFolder) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    Outcome outcome = RunInChild([number] {
      raise(number);
      _exit(10);  // not reached
    });
    EXPECT_EQ(outcome.status, 2) << strsignal(number);
    EXPECT_FALSE(outcome.copy_left) << strsignal(number);
    EXPECT_FALSE(outcome.folder_left) << strsignal(number);
  }
}

TEST(StopSignals, DuringARunASignalIsHeldAndWakesTheLoop) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    Outcome outcome = RunInChild([number] {
      stop_signals::StopHold hold;
      if (stop_signals::Requested()) _exit(11);
      raise(number);
      if (!stop_signals::Requested()) _exit(12);
      char byte = 0;
      if (read(int(stop_signals::WakeHandle()), &byte, 1) != 1) _exit(13);
      // A second request of another kind is held as well.
      raise(number == SIGTERM ? SIGHUP : SIGTERM);
    });
    EXPECT_EQ(outcome.status, 0) << strsignal(number);
    EXPECT_TRUE(outcome.copy_left) << strsignal(number);
  }
}

// The run's flag is set by the handler itself, and at once for a flag
// watched only after the request came; a flag no longer watched is left be.
TEST(StopSignals, DuringARunASignalSetsTheWatchedFlag) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    Outcome outcome = RunInChild([number] {
      stop_signals::StopHold hold;
      std::atomic<bool> first{false}, later{false};
      {
        stop_signals::StopFlag watched(&first);
        raise(number);
        if (!first) _exit(11);
      }
      first = false;
      {
        stop_signals::StopFlag watched(&later);
        if (!later) _exit(12);
      }
      raise(number == SIGTERM ? SIGHUP : SIGTERM);
      if (first) _exit(13);
    });
    EXPECT_EQ(outcome.status, 0) << strsignal(number);
    EXPECT_TRUE(outcome.copy_left) << strsignal(number);
  }
}

TEST(StopSignals, ASecondInterruptDuringARunEndsAtOnce) {
  Outcome outcome = RunInChild([] {
    stop_signals::StopHold hold;
    raise(SIGINT);
    raise(SIGINT);
    _exit(10);  // not reached
  });
  EXPECT_EQ(outcome.status, 2);
  EXPECT_FALSE(outcome.copy_left);
  EXPECT_FALSE(outcome.folder_left);
}

TEST(StopSignals, AfterTheRunRequestsEndAtOnceAgain) {
  Outcome outcome = RunInChild([] {
    { stop_signals::StopHold hold; }
    raise(SIGTERM);
    _exit(10);  // not reached
  });
  EXPECT_EQ(outcome.status, 2);
  EXPECT_FALSE(outcome.folder_left);
}

}  // namespace
}  // namespace tavro
