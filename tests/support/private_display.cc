/*
 * Forks an Xvfb child that reports its display number over a pipe, keeps that number as the name
 * for DISPLAY, and ends and reaps the child on destruction.
 */
#include "tests/support/private_display.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace tavro::testing {

bool DisplayRequired() {
  const char* value = std::getenv("TAVRO_REQUIRE_DISPLAY");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

PrivateDisplay::PrivateDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Xvfb picks a free number itself and writes it to fd 3 once it listens.
    dup2(fds[1], 3);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, the read returns 0 if the child dies without reporting,
  // and name_ stays empty.
  close(fds[1]);
  char buffer[32];
  ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  // The 3 bytes "42\n" become ":42".
  if (n > 0) name_ = ":" + std::string(buffer, size_t(n - (buffer[n - 1] == '\n')));
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace tavro::testing
