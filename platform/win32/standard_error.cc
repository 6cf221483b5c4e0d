/*
 * Finds the process's standard handles and writes single lines to them. Both public writers go
 * through WriteStandard, which asks StandardHandle for the handle; that in turn attaches the
 * parent's console when the handle is missing. A line with no handle to go to is dropped silently.
 */
#include "platform/win32/standard_error.h"

#include <mutex>

#include "platform/utf.h"
#include "platform/win32/long_path.h"

namespace tavro::win32 {

namespace {

bool Missing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

void AttachParentConsole() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The once flag is used up even when this fails, so a later call does not try again.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    const struct {
      DWORD which;
      const wchar_t* device;
    } handles[] = {{STD_INPUT_HANDLE, L"CONIN$"}, {STD_OUTPUT_HANDLE, L"CONOUT$"}, {STD_ERROR_HANDLE, L"CONOUT$"}};
    for (const auto& h : handles) {
      // A handle that was redirected at the start is kept; only the missing ones are pointed at
      // the console.
      if (!Missing(GetStdHandle(h.which))) continue;
      HANDLE device = CreateFileW(h.device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
      if (!Missing(device)) SetStdHandle(h.which, device);
    }
  });
}

// A console shows wide characters as they are; a file or a pipe gets UTF-8,
// which holds every name, where the system code page would turn what it
// lacks into "?" ("Setup.exe /l > list.txt").
void WriteStandard(DWORD which, const std::u16string& line) {
  HANDLE handle = StandardHandle(which);
  if (handle == nullptr) return;
  DWORD done;
  const std::wstring wide = Wide(line) + L"\r\n";
  // This call fails for a file or a pipe, and that failure is what selects the UTF-8 branch below.
  if (WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &done, nullptr)) return;
  const std::string text = utf::Utf16ToUtf8(line) + "\r\n";
  WriteFile(handle, text.data(), DWORD(text.size()), &done, nullptr);
}

}  // namespace

HANDLE StandardHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (Missing(handle)) {
    AttachParentConsole();
    handle = GetStdHandle(which);
  }
  return Missing(handle) ? nullptr : handle;
}

bool IsConsole(HANDLE handle) {
  // The mode can be read only from a console handle, so success is the test; the value itself is
  // not used.
  DWORD mode;
  return !Missing(handle) && GetConsoleMode(handle, &mode);
}

void WriteStandardError(const std::u16string& line) {
  WriteStandard(STD_ERROR_HANDLE, line);
}

void WriteStandardOutput(const std::u16string& line) {
  WriteStandard(STD_OUTPUT_HANDLE, line);
}

}  // namespace tavro::win32
