// Helpers shared by the platform tests.
#ifndef TAVRO_TESTS_PLATFORM_ENV_TEST_SUPPORT_H_
#define TAVRO_TESTS_PLATFORM_ENV_TEST_SUPPORT_H_

#include <optional>
#include <string>

#include "tests/support/process.h"  // TempFolder

namespace tavro::testing {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_PLATFORM_ENV_TEST_SUPPORT_H_
