#include "platform/console.h"

#include "platform/utf.h"
#include "platform/win32/long_path.h"
#include "platform/win32/standard_error.h"

namespace tavro::console {

bool Attached() {
  return win32::IsConsole(win32::StandardHandle(STD_INPUT_HANDLE)) ||
         win32::IsConsole(win32::StandardHandle(STD_ERROR_HANDLE));
}

void WriteError(const std::u16string& text) {
  EndOpenLine();
  HANDLE handle = win32::StandardHandle(STD_ERROR_HANDLE);
  if (handle == nullptr) return;
  DWORD done;
  const std::wstring wide = win32::Wide(text);
  if (WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &done, nullptr)) return;
  // A file or a pipe: UTF-8, as every line the program writes there, with
  // the system's line ends.
  std::string bytes;
  for (char c : utf::Utf16ToUtf8(text)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  WriteFile(handle, bytes.data(), DWORD(bytes.size()), &done, nullptr);
}

// The console's own widths are not asked for: the ranges of the caller hold
// for the console's fonts.
int SystemCellWidth(char32_t) { return -1; }

}  // namespace tavro::console
