// Start-up's window step: the wizard window, run until it closes.
#ifndef TAVRO_UI_MAIN_WINDOW_RUNNER_H_
#define TAVRO_UI_MAIN_WINDOW_RUNNER_H_

#include "startup/sfx_run.h"

namespace tavro {

// Shows the window on the run start-up has filled and runs it; the exit
// status of the run (kExitSuccess, kExitFailure, kExitCancelled of
// startup/startup.h).
int RunMainWindow(const SfxRun& run);

}  // namespace tavro

#endif  // TAVRO_UI_MAIN_WINDOW_RUNNER_H_
