/*
 * Changes environment variables for a scope and converts test text between UTF-8 and UTF-16.
 */
#include "tests/platform/env_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/utf.h"

namespace tavro::testing {

// Only the pointer to the name is kept, so the string must outlive the object.
ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // Copied before setenv can invalidate it; no value means the variable was unset.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_, old_->c_str(), 1);
  else unsetenv(name_);
}

std::u16string U16(const std::string& utf8) { return utf::Utf8ToUtf16(utf8); }
std::string U8(const std::u16string& text) { return utf::Utf16ToUtf8(text); }

}  // namespace tavro::testing
