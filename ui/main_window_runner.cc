#include "ui/main_window_runner.h"

#include "platform/window.h"
#include "ui/szsfx.h"

namespace tavro {

int RunMainWindow() {
  // Without a display there is no window to show and nothing is extracted.
  if (!window::Initialize()) return kExitFailure;
  TForm1 form;
  return form.Run();
}

}  // namespace tavro
