// An X server of a test's own, so that key presses sent to it cannot reach
// the windows of tests running beside it on the shared display.
#ifndef TAVRO_TESTS_SUPPORT_PRIVATE_DISPLAY_H_
#define TAVRO_TESTS_SUPPORT_PRIVATE_DISPLAY_H_

#include <sys/types.h>

#include <string>

#include "gtest/gtest.h"

namespace tavro::testing {

// True where a missing display is a fault of the run, not of the machine
// (./tavro test starts one and sets TAVRO_REQUIRE_DISPLAY).
bool DisplayRequired();

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number; name() is empty when it failed.
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace tavro::testing

// Skips a test that cannot run without a display (or the tools that drive
// one), or fails it where a display is required.
#define TAVRO_SKIP_WITHOUT_DISPLAY(why)                                   \
  do {                                                                    \
    if (::tavro::testing::DisplayRequired()) GTEST_FAIL() << (why);       \
    else GTEST_SKIP() << (why);                                           \
  } while (0)

#endif  // TAVRO_TESTS_SUPPORT_PRIVATE_DISPLAY_H_
