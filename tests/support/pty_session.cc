#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace tavro::testing {

PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       int columns) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 40;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) ExecOrExit(argv, environment);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !waited_) {
    kill(pid_, SIGKILL);
    Wait();
  }
  if (master_ >= 0) close(master_);
}

bool PtySession::ReadSome(int timeout_ms) {
  pollfd fd = {master_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: the program has gone
  shown_.append(buffer, size_t(n));
  return true;
}

bool PtySession::WaitFor(const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const size_t at = shown_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!ReadSome(int(left.count()))) {
      // Nothing more will come once the program has gone.
      pollfd fd = {master_, POLLIN, 0};
      if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR))) return false;
    }
  }
}

void PtySession::Type(const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    const ssize_t n = write(master_, keys.data() + done, keys.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

void PtySession::Resize(int columns) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 40;
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::Signal(int number) {
  if (pid_ > 0 && !waited_) kill(pid_, number);
}

ProcessResult PtySession::Wait() {
  ProcessResult result;
  if (pid_ <= 0 || waited_) return result;
  for (;;) {
    pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, 30000) == 0) {
      // Half a minute of silence: it waits for something that will not come.
      kill(pid_, SIGKILL);
      break;
    }
    if (!ReadSome(0)) break;  // the program has gone
  }
  waited_ = true;
  CollectExit(pid_, &result);
  result.err = shown_;
  return result;
}

}  // namespace tavro::testing
