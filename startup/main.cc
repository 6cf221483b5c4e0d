// The stub's entry point.
#include <string>
#include <vector>

#include "startup/startup.h"

#if __has_include("ui/main_window_runner.h")
#include "ui/main_window_runner.h"
#define TAVRO_HAS_MAIN_WINDOW 1
#endif

int main(int argc, char** argv) {
  using namespace tavro;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#if defined(TAVRO_HAS_MAIN_WINDOW)
  return RunSfx(arguments, [] { return RunMainWindow(); });
#else
  // No window yet: start-up ends after the archive check.
  return RunSfx(arguments, [] { return kExitSuccess; });
#endif
}
