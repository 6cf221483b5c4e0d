#include "ui/main_window_runner.h"

#include "platform/window.h"
#include "ui/szsfx.h"

namespace tavro {

int RunMainWindow() {
  // Whatever the layer starts on (a display, a terminal, nobody at all),
  // the wizard is the same.
  window::Start();
  TForm1 form;
  return form.Run();
}

}  // namespace tavro
