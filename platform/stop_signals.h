// Requests from outside to stop the program: on Linux SIGINT (Ctrl-C),
// SIGTERM (kill, timeout) and SIGHUP (the terminal went away); on Windows
// the console's Ctrl-C, Ctrl-Break and its closing.
//
// Outside an extraction run there is nothing to finish, so a request ends
// the process at once: the plug-in copy is deleted, the work folder removed
// and the exit status is 2 (cancelled). During a run (while a StopHold
// lives) a request only raises a flag, and the run's own flag (StopFlag),
// which its next write looks at: it stops as the Cancel button would, so
// that the file being written can be removed. A second interrupt within a
// second of the first still ends at once: a user who presses Ctrl-C twice
// wants out now.
#ifndef TAVRO_PLATFORM_STOP_SIGNALS_H_
#define TAVRO_PLATFORM_STOP_SIGNALS_H_

#include <atomic>
#include <cstdint>
#include <string>

namespace tavro::stop_signals {

// Exit status of a process that a stop request ended.
inline constexpr int kStoppedStatus = 2;

// Catches the stop requests from now on; `plugin_copy` and `work_folder`
// (either may be empty) are what an immediate end removes. May be called
// again with new paths.
void Install(const std::u16string& plugin_copy, const std::u16string& work_folder);

// True once a request has arrived while one was held.
bool Requested();

// Readable (never blocks the reader) once a request has arrived: a loop that
// waits for input can wait on it too. On Linux a file descriptor, on Windows
// an event handle that stays signalled. -1 before Install.
intptr_t WakeHandle();

// While one lives, requests are held for the run to see (see above).
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;
};

// While one lives, a held request also sets *flag, from the handler itself
// (and at once when one has come already): a run that looks at the flag on
// each write stops within a write instead of at its next event. The flag
// must outlive it; one at a time.
class StopFlag {
 public:
  explicit StopFlag(std::atomic<bool>* flag);
  ~StopFlag();
  StopFlag(const StopFlag&) = delete;
  StopFlag& operator=(const StopFlag&) = delete;
};

}  // namespace tavro::stop_signals

#endif  // TAVRO_PLATFORM_STOP_SIGNALS_H_
