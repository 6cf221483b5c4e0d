#include "platform/win32/standard_error.h"

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tavro::win32 {

namespace {

void WriteStandard(DWORD which, const std::u16string& line, const std::string& ansi_line) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD done;
  const std::wstring wide = Wide(line) + L"\r\n";
  if (WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &done, nullptr)) return;
  const std::string text = ansi_line + "\r\n";
  WriteFile(handle, text.data(), DWORD(text.size()), &done, nullptr);
}

}  // namespace

void WriteStandardError(const std::u16string& line, const std::string& ansi_line) {
  WriteStandard(STD_ERROR_HANDLE, line, ansi_line);
}

void WriteStandardOutput(const std::u16string& line, const std::string& ansi_line) {
  WriteStandard(STD_OUTPUT_HANDLE, line, ansi_line);
}

}  // namespace tavro::win32
