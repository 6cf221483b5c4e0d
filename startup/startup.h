// The stub's run from its entry point to its exit: start-up fills the run's
// state (sfx_run.h), the window step runs the window on it, and the
// shutdown removes the work folder again.
#ifndef TAVRO_STARTUP_STARTUP_H_
#define TAVRO_STARTUP_STARTUP_H_

#include <functional>
#include <string>
#include <vector>

#include "startup/sfx_run.h"

namespace tavro {

// Exit status of the process. A script that runs the stub silently (/s)
// learns from it whether the files were extracted.
inline constexpr int kExitSuccess = 0;    // extracted, or the usage or version shown
inline constexpr int kExitFailure = 1;    // any failure: package, archive, run
inline constexpr int kExitCancelled = 2;  // the user cancelled the run

// Fixed texts of start-up's own messages.
inline constexpr char kStartupCaption[] = "Tavro";
inline constexpr char kOpeningError[] = "An error occurred while opening Tavro SFX.";
inline constexpr char kDefaultProductName[] = "Tavro";
inline constexpr char kPasswordFileError[] = "The password file cannot be read: ";
inline constexpr int kArchiveErrorId = 38;
inline constexpr int kSettingsErrorId = 43;

// The window step: it reads the run that start-up has filled and returns
// one of the exit statuses above.
using WindowStep = std::function<int(const SfxRun& run)>;

// Runs start-up on the program's arguments 1 to N, filling `run` (a fresh
// one), then `run_window`, then the shutdown. Returns the exit status.
int RunSfx(SfxRun& run, const std::vector<std::string>& arguments, const WindowStep& run_window);

}  // namespace tavro

#endif  // TAVRO_STARTUP_STARTUP_H_
