// A program run on a pseudo-terminal of the test's own: the test reads what
// it shows and types keys, as a user at a terminal would.
#ifndef TAVRO_TESTS_SUPPORT_PTY_SESSION_H_
#define TAVRO_TESTS_SUPPORT_PTY_SESSION_H_

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace tavro::testing {

class PtySession {
 public:
  // Starts argv[0] with exactly `environment`, its standard input, output
  // and error on the terminal, which is `columns` wide.
  PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int columns = 80);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Reads until `text` has been shown after what earlier calls waited for
  // (up to 20 s); false when it never came.
  bool WaitFor(const std::string& text);
  // Types `keys`.
  void Type(const std::string& keys);
  void Signal(int number);
  // Makes the terminal `columns` wide, as a user dragging its window would
  // (the program gets SIGWINCH).
  void Resize(int columns);
  // Reads to the end and waits for the program; `err` holds all it showed.
  ProcessResult Wait();
  // Everything shown so far.
  const std::string& shown() const { return shown_; }

 private:
  bool ReadSome(int timeout_ms);
  int pid_ = -1;
  int master_ = -1;
  bool waited_ = false;
  std::string shown_;
  size_t seen_ = 0;  // end of what WaitFor found last
};

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_PTY_SESSION_H_
