// An X server of a test's own, so that key presses sent to it cannot reach
// the windows of tests running beside it on the shared display.
#ifndef TAVRO_TESTS_SUPPORT_PRIVATE_DISPLAY_H_
#define TAVRO_TESTS_SUPPORT_PRIVATE_DISPLAY_H_

#include <sys/types.h>

#include <string>

namespace tavro::testing {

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

#endif  // TAVRO_TESTS_SUPPORT_PRIVATE_DISPLAY_H_
