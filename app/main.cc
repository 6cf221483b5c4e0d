// The stub's entry point: one run's state, filled by start-up, then the
// wizard window as its window step.
#include <memory>
#include <string>
#include <vector>

#include "startup/startup.h"
#include "ui/main_window_runner.h"

int main(int argc, char** argv) {
  using namespace tavro;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // On the heap: the language table alone is some 100 KB.
  const auto run = std::make_unique<SfxRun>();
  // Wrapped in a lambda, not handed over as the function pointer: a
  // std::function holding a pointer links the C++ runtime's type records for
  // pointer and function types, some 2 KB the stub has no room for.
  return RunSfx(*run, arguments, [](const SfxRun& filled) { return RunMainWindow(filled); });
}
