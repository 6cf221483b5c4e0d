#include "platform/console.h"

#include <unistd.h>

#include <cstdio>
#include <cwchar>

#include "platform/utf.h"

namespace tavro::console {

bool Attached() { return ::isatty(STDIN_FILENO) == 1 || ::isatty(STDERR_FILENO) == 1; }

void WriteError(const std::u16string& text) {
  EndOpenLine();
  const std::string bytes = utf::Utf16ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

// The C library knows the widths only in a UTF-8 locale; elsewhere -1.
int SystemCellWidth(char32_t c) { return ::wcwidth(wchar_t(c)); }

}  // namespace tavro::console
