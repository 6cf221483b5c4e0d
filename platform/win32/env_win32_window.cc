// The window's part of the Win32 Env.
#include "platform/win32/env_win32.h"
#include "platform/win32/windows_api.h"
#include "platform/window.h"

namespace tavro {

// As every message of the program: in a window, on the console, or on
// standard error when nobody can answer.
MessageAnswer Win32Env::ShowMessageBox(const std::u16string& caption, const std::u16string& text, MessageIcon icon,
                                       MessageButtons buttons) {
  return window::ShowMessageBox(caption, text, icon, buttons);
}

bool Win32Env::GetFileHandleTime(FileHandle handle, uint64_t* last_write_file_time) {
  FILETIME written;
  if (!GetFileTime(reinterpret_cast<HANDLE>(handle), nullptr, nullptr, &written)) return false;
  *last_write_file_time = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return true;
}

}  // namespace tavro
