// The stub's entry point: start-up, then the wizard window as its window step.
#include <string>
#include <vector>

#include "startup/startup.h"
#include "ui/main_window_runner.h"

int main(int argc, char** argv) {
  using namespace tavro;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunSfx(arguments, [] { return RunMainWindow(); });
}
