// The form of a message box that nobody answers, for both systems' tests.
#include "tests/support/process.h"

namespace tavro::testing {

std::string UnattendedMessage(const std::string& caption, const std::string& text) {
  std::string line = caption + ": ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += text[i] == '\r' ? '\n' : text[i];
  }
  return line + "\n";
}

}  // namespace tavro::testing
