// Signals that end the program because something in it went wrong: on Linux
// SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT; on Windows an exception that
// nothing handles. The process cannot go on, but its work folder, with the
// plug-in copy in it, need not stay behind in the temp folder: the handler
// removes the files named at Install and the folder, writes one line on
// standard error and then lets the signal (the exception) end the process
// as it would have without a handler, so that whoever waits for the
// process learns what ended it.
//
// The handler makes only async-signal-safe calls on paths prepared by
// Install. It runs on a stack of its own on the thread that installed it,
// so that a stack overflow there is caught too.
#ifndef TAVRO_PLATFORM_FATAL_SIGNALS_H_
#define TAVRO_PLATFORM_FATAL_SIGNALS_H_

#include <string>
#include <vector>

namespace tavro::fatal_signals {

// At most this many files are removed.
inline constexpr size_t kMaxFiles = 4;

// Catches the fatal signals from now on; `work_folder` (ending with the
// delimiter; empty: nothing to remove) and the names of the files in it that
// the handler removes before the folder. May be called again with others.
void Install(const std::u16string& work_folder, const std::vector<std::u16string>& file_names);

}  // namespace tavro::fatal_signals

#endif  // TAVRO_PLATFORM_FATAL_SIGNALS_H_
