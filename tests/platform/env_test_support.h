// Helpers shared by the platform tests.
#ifndef TAVRO_TESTS_PLATFORM_ENV_TEST_SUPPORT_H_
#define TAVRO_TESTS_PLATFORM_ENV_TEST_SUPPORT_H_

#include <optional>
#include <string>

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

// A fresh folder under /tmp, removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::u16string U16(const std::string& utf8);
std::string U8(const std::u16string& text);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_PLATFORM_ENV_TEST_SUPPORT_H_
