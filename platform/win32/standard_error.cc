#include "platform/win32/standard_error.h"

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tavro::win32 {

void WriteStandardError(const std::u16string& line, const std::string& ansi_line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD done;
  const std::wstring wide = Wide(line) + L"\r\n";
  if (WriteConsoleW(error, wide.data(), DWORD(wide.size()), &done, nullptr)) return;
  const std::string text = ansi_line + "\r\n";
  WriteFile(error, text.data(), DWORD(text.size()), &done, nullptr);
}

}  // namespace tavro::win32
