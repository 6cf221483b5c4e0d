#include "ui/main_window_runner.h"

#include "platform/window.h"
#include "ui/archive_report.h"
#include "ui/szsfx.h"

namespace tavro {

int RunMainWindow(const SfxRun& run) {
  // Whatever the layer starts on (a display, a terminal, nobody at all),
  // the wizard is the same.
  window::Start();
  switch (run.CommandSwitches.mode) {
    case RunMode::kList: return ListArchive(run);
    case RunMode::kCheck: return CheckArchive(run);
    case RunMode::kExtract: break;
  }
  TForm1 form(run);
  return form.Run();
}

}  // namespace tavro
