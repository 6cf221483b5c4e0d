#include "ui/main_window_runner.h"

#include "platform/window.h"
#include "startup/sfx_globals.h"
#include "ui/archive_report.h"
#include "ui/szsfx.h"

namespace tavro {

int RunMainWindow() {
  // Whatever the layer starts on (a display, a terminal, nobody at all),
  // the wizard is the same.
  window::Start();
  switch (CommandSwitches.mode) {
    case RunMode::kList: return ListArchive();
    case RunMode::kCheck: return CheckArchive();
    case RunMode::kExtract: break;
  }
  TForm1 form;
  return form.Run();
}

}  // namespace tavro
